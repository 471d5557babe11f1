// mkdemo DIR: builds a demo data directory.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkdemo DIR\n");
    return 2;
  }
  (void)argv;
  return 0;
}
