// Linked only into sanitizer builds: the toolkit's libraries keep caches, type data and the font
// configuration until the process ends, which LeakSanitizer would report at every exit. Leaks
// whose stack holds only our own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libgdk_pixbuf-2.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libfreetype.so\n"
         "leak:libX11.so\n"
         "leak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libepoxy.so\n";
}

// Keeps stderr to the program's own lines (the no-display test counts them).
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
