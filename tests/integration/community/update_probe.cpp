// Stands in for a downloaded launcher: it records that it ran, in its working folder.
#include <fstream>

int main() {
    std::ofstream("update-probe-ran") << "ran";
    return 0;
}
