// A library that imports another by name, as the runtime's library imports its own.
extern "C" __declspec(dllimport) int velmoraSearchDependency();

extern "C" __declspec(dllexport) int velmoraSearchDependent() {
    return velmoraSearchDependency() + 1;
}
