#include "app/main_window.h"
#include "app/version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::printf("codalune %s\n", app::kVersion) < 0;
    return app::StartUp(argc, argv);
}
