// Rate files in the national bank's shape, made by code, and a loopback
// HTTP server on 127.0.0.1 that serves them by path and records the paths
// asked. The parameters of a state table point the cache at the server.
//
// Banking days are the weekdays less the legal holidays the bank keeps:
// 1-2 January, 24 January, Good Friday, Easter Monday, 1 May, 1 June, Whit
// Monday, 15 August, 30 November, 1 December, 25-26 December (Easter and
// Pentecost the Orthodox ones). Each currency's rate text differs per day,
// so an answer shows which day it came from: EUR "4.9xxx", USD "4.4xxx",
// HUF "1.2xxx" with multiplier 100, XAU "3xx.xxxx" (above 100).
#pragma once

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/services/date_tools.h"
#include "framework/services/state_dir_fixture.h"
#include "reference/rates/bnr_fetch.h"
#include "reference/rates/bnr_file.h"
#include "xbase/net/loopback_server.h"
#include "xbase/runtime.h"
#include "xbase/stdlib/dates.h"

namespace reference::testing {

// A body the server never sends: it holds the connection and says nothing.
inline constexpr std::string_view kBnrSilent = "(never answers)";

// A date from its year, month and day.
inline xb::Date ymd(int y, int m, int d) { return xb::Date::from_ymd(y, m, d); }

inline const char* const kBnrCurrencies[] = {"EUR", "USD", "HUF", "XAU"};

inline bool bnr_holiday(xb::Date d) {
  const int y = d.year();
  const xb::Date e = services::easter(y);
  const xb::Date whit = services::pentecost(y);
  const int md = d.month() * 100 + d.day_of_month();
  for (int fixed : {101, 102, 124, 501, 601, 815, 1130, 1201, 1225, 1226}) {
    if (md == fixed) return true;
  }
  return d.day == e.day - 2 || d.day == e.day + 1 || d.day == whit.day + 1;
}

inline bool bnr_banking_day(xb::Date d) { return services::H_DOW(d) <= 5 && !bnr_holiday(d); }

// The banking days from `from` to `to`.
inline std::vector<xb::Date> bnr_banking_days(xb::Date from, xb::Date to) {
  std::vector<xb::Date> days;
  for (xb::Date d = from; d <= to; d = xb::Date{d.day + 1}) {
    if (bnr_banking_day(d)) days.push_back(d);
  }
  return days;
}

inline std::string bnr_rate_text(const std::string& currency, xb::Date day) {
  const int n = day.day % 997;  // differs from one day to the next
  char text[32];
  if (currency == "EUR") std::snprintf(text, sizeof text, "4.9%03d", n);
  else if (currency == "USD") std::snprintf(text, sizeof text, "4.4%03d", n);
  else if (currency == "HUF") std::snprintf(text, sizeof text, "1.2%03d", n);
  else std::snprintf(text, sizeof text, "3%02d.%04d", n % 100, n);
  return text;
}

inline const char* bnr_multiplier(const std::string& currency) { return currency == "HUF" ? "100" : ""; }

// The rate the cache should hold for a currency on a banking day.
inline double bnr_expected_rate(const std::string& currency, xb::Date day) {
  double rate = 0;
  EXPECT_TRUE(bank_rate(bnr_rate_text(currency, day), bnr_multiplier(currency), rate));
  return rate;
}

inline std::string bnr_cube(xb::Date day) {
  std::string out = "<Cube date=\"" + services::H_DTOC(day, "aaaa-ll-zz") + "\">";
  for (const std::string currency : kBnrCurrencies) {
    out.append("<Rate currency=\"").append(currency).append("\"");
    if (*bnr_multiplier(currency)) out.append(" multiplier=\"").append(bnr_multiplier(currency)).append("\"");
    out.append(">").append(bnr_rate_text(currency, day)).append("</Rate>");
  }
  out.append("</Cube>");
  return out;
}

// A whole file: PublishingDate and the Cubes of the days, newest first as
// the bank writes them.
inline std::string make_bnr_file(xb::Date published, const std::vector<xb::Date>& days,
                                 std::string_view ns = kBankNamespace) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataSet xmlns=\"" + std::string(ns) +
                    "\"><Header><Publisher>National Bank of Romania</Publisher><PublishingDate>" +
                    services::H_DTOC(published, "aaaa-ll-zz") +
                    "</PublishingDate><MessageType>DR</MessageType></Header><Body><Subject>Reference rates</Subject>"
                    "<OrigCurrency>RON</OrigCurrency>";
  for (auto it = days.rbegin(); it != days.rend(); ++it) out += bnr_cube(*it);
  return out + "</Body></DataSet>\n";
}

// A year's file with its banking days up to `last` (the whole year when empty).
inline std::string make_bnr_year(int year, xb::Date last = {}) {
  const xb::Date to = last.empty() ? xb::Date::from_ymd(year, 12, 31) : last;
  const std::vector<xb::Date> days = bnr_banking_days(xb::Date::from_ymd(year, 1, 1), to);
  return make_bnr_file(days.empty() ? to : days.back(), days);
}

// The latest-rates file: one Cube, of the publishing day.
inline std::string make_bnr_latest(xb::Date published) { return make_bnr_file(published, {published}); }

// Serves files by path ("/nbrfxrates.xml", "/years/nbrfxrates2024.xml");
// any other path is a 404. Records the paths asked, in order.
class BnrServer {
 public:
  BnrServer()
      : server_([this](const std::string& request) {
          const std::size_t a = request.find(' ') + 1;
          const std::string path = request.substr(a, request.find(' ', a) - a);
          std::lock_guard<std::mutex> lock(mutex_);
          asked_.push_back(path);
          const auto it = files_.find(path);
          if (it == files_.end()) return xb::net::testing::http_answer(404, "Not Found", "<html>lipsa</html>");
          return it->second == kBnrSilent ? std::string() : xb::net::testing::http_answer(200, "OK", it->second);
        }) {}

  // The body kBnrSilent means: never answer.
  void put(const std::string& path, std::string_view body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::string(body);
  }
  void remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.erase(path);
  }
  void put_year(int year, std::string body) { put("/years/nbrfxrates" + std::to_string(year) + ".xml", std::move(body)); }
  void put_latest(std::string body) { put("/nbrfxrates.xml", std::move(body)); }
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(asked_);
    return out;
  }
  std::string url(std::string_view path) const { return server_.url(path); }

  // The parameter section pointing the cache at this server.
  std::string parameters(const std::string& extra = "") const {
    return "[CURS_SCHIMB]\r\nBNRLINKULT = \"" + url("/nbrfxrates.xml") + "\"\r\nBNRLINKAN = \"" +
           url("/years/nbrfxratesaaaa.xml") + "\"\r\n" + extra;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> asked_;
  xb::net::testing::LoopbackServer server_;  // last: stops before the files go
};

// Short waits, so that no test can hang on a server that says nothing.
inline void short_bank_waits() {
  BankFetchLimits& limits = xb::rt().state<BankFetchLimits>();
  limits.connect_timeout_ms = 2000;
  limits.total_timeout_ms = 3000;
}

}  // namespace reference::testing
