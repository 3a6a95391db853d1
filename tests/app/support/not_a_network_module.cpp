// A shared library under the network module's name without its entry points,
// for the loader's tests.

extern "C" __attribute__((visibility("default"))) int tavrune_unrelated_entry() { return 1; }
