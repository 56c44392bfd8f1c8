// What the library that imports it calls; found only where the loader may look.
extern "C" __declspec(dllexport) int velmoraSearchDependency() {
    return 41;
}
