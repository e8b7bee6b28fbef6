#pragma once
// The one message of a start-up whose playlists file was damaged or gone: how many songs were
// read, that the damaged file and the last complete copy are kept, and the choice to go back to
// that copy or to go on with what was read.

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace ModDatabase {
struct Startup;
}

namespace DatabaseRecoveryPrompt {

// The two buttons as written (the window shows them in its language).
inline constexpr char16_t kRestore[] = u"全部還原";
inline constexpr char16_t kGoOn[] = u"繼續";

// The message for what the start-up found; empty when all was well.
QString Text(const ModDatabase::Startup& found);
// Opens the message on `owner` once its event loop runs, without waiting for the answer;
// `restore` runs when the user goes back to the last complete copy. Null when there is nothing
// to say.
QMessageBox* Show(QWidget* owner, const ModDatabase::Startup& found, std::function<void()> restore);

}  // namespace DatabaseRecoveryPrompt
