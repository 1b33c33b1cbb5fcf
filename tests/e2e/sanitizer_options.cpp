// Built into the end-to-end test programs under the sanitizers. Their own code and the shell's
// are checked; what the system's libraries (WebKit, GTK, fonts) keep until the process ends is
// not reported as leaks of ours, as for the real binary's process tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:suppressions=" KIVO_UBSAN_SUPPRESSIONS;
}
