// Writes the page's records module to the file named on the command line.
#include <fstream>
#include <iostream>

#include "page_records.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: page_records OUTPUT.ts\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << velmora::pageRecordsModule();
    out.close();
    if (!out) {
        std::cerr << "page_records: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
