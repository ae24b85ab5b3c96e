// Arbitrary bytes as a request file's body: whatever decodes as a request runs through the
// interpreter, against one store that lives across inputs as it does in the app.
#include "AgentShared/AgentRequest.h"
#include "Automation/CommandInterpreter.h"
#include "IdleUpdateDriver.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItemAutostart.h"
#include "RecordingAppHost.h"
#include "Updates/AppUpdater.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Keeps every file the commands touch (the domain, the autostart entry) inside one folder.
struct TemporaryHome {
    TemporaryHome() {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            ::setenv(variable, folder.path().toLocal8Bit().constData(), 1);
    }
    QTemporaryDir folder;
};

struct Interpreter {
    TemporaryHome home;
    QTemporaryDir& folder = home.folder;
    DefaultsFile defaults{DefaultsFile::standardPath()};
    ZoneStore store{defaults};
    AppUpdater updater{defaults, folder.filePath(QStringLiteral("Quorvel.app")),
                       std::make_unique<IdleUpdateDriver>()};
    RecordingAppHost host;
    LoginItemAutostart loginItem{folder.filePath(QStringLiteral("autostart/entry.desktop")),
                                 folder.filePath(QStringLiteral("Quorvel"))};
    CommandInterpreter interpreter{store, updater, host, loginItem, folder.path()};
};

Interpreter& interpreter() {
    static int argc = 1;
    static char name[] = "fuzz_command_interpreter";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Interpreter instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Interpreter& fuzzed = interpreter();
    const auto request =
        AgentRequest::decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!request)
        return 0;
    const AgentResponse response = fuzzed.interpreter.execute(request->arguments);
    if (!AgentResponse::decode(response.encode()))
        std::abort(); // every answer must travel back through a response file
    return 0;
}
