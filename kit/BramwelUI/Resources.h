#pragma once
// The kit's resources: its bundle (compiled-in Qt resources, or a folder
// "Bramwel_BramwelUI.bundle" beside the executable), font registration, the
// test-harness flag and the kit's own strings.
#include <QString>
#include <QStringList>

namespace BramwelUI {

// Root of the kit's resources (":/Bramwel_BramwelUI.bundle" when compiled in).
// Never fatal: without any, an empty string and every lookup finds nothing.
QString resourceBundlePath();

// Finds a resource bundle folder by name: in the compiled-in resources first, then
// in "Resources" beside the executable, then beside it. Empty when none exists.
QString locateBundle(const QString &name);

namespace DevFlags {
// True when the environment holds "XCTestConfigurationFilePath" (any value) or
// "VELMORA_TESTS" — the variables a test harness sets.
bool isRunningTests();
} // namespace DevFlags

namespace BundledFonts {
// Font files (.ttf, .otf) of the kit's "Fonts" folder, then the .ttf files at
// the top of the app's resources (":/") and beside the executable.
QStringList fontFiles();
// Registers those files for this process only. Does nothing with no file.
// Returns the number of files registered.
int registerFonts();
inline int register_() { return registerFonts(); }
} // namespace BundledFonts

// The kit's string table ("notices.close", "notices.reveal"): French text, or
// the key itself when unknown.
QString kitString(const char *key);

} // namespace BramwelUI
