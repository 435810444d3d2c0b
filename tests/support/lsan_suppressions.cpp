// The font library keeps a cache it never frees; the leak checker of the sanitizer build
// reads this list instead of failing every test that draws text.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
