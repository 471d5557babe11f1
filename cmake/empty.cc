// An empty translation unit for libraries that have no sources yet.
