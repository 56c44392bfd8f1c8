/*
 * Hands the arguments, the console streams and the services factory to cli::run, whose result
 * becomes the exit status.
 */
#include <iostream>

#include "cli.hpp"
#include "community_options.hpp"
#include "platform/command_line.hpp"

int main(int argc, char** argv) {
    using namespace velmora;
    return cli::run(platform::commandLineArguments(argc, argv), std::cout, std::cerr,
                    cli::communityServicesFor);
}
