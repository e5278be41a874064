#include "app/main_window.h"
#include "app/print_pages.h"
#include "session/batch_commands.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // import, export, list and search run without a window.
    if (argc > 1 && app::IsBatchCommand({std::string(argv[1])}))
        return app::RunBatchCommandLine(argc, argv);
    return app::StartUp(argc, argv);
}
