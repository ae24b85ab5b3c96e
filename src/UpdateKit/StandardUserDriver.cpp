/*
 * Keeps the replies of the update prompt and the ready step until a button answers them. No-update
 * and error results are acknowledged at once.
 */
#include "StandardUserDriver.h"

#include <utility>

namespace UpdateKit {

StandardUserDriver::StandardUserDriver(QString hostBundlePath, QObject* parent)
    : QObject(parent), m_hostBundlePath(std::move(hostBundlePath)) {}

void StandardUserDriver::showUserInitiatedUpdateCheck(Cancellation) {}

void StandardUserDriver::showUpdateFound(const AppcastItem&, const UserUpdateState&, Reply reply) {
    m_updateFoundReply = std::move(reply);
}

void StandardUserDriver::showUpdateNotFound(const UpdateError&, Acknowledgement acknowledgement) {
    acknowledgement();
}

void StandardUserDriver::showUpdaterError(const UpdateError&, Acknowledgement acknowledgement) {
    acknowledgement();
}

void StandardUserDriver::showDownloadInitiated(Cancellation) {}

void StandardUserDriver::showDownloadDidStartExtractingUpdate() {}

void StandardUserDriver::showReadyToInstallAndRelaunch(Reply reply) {
    m_readyReply = std::move(reply);
}

void StandardUserDriver::dismissUpdateInstallation() {
    // Once the replies are dropped, later answers return false instead of calling into a finished
    // session.
    m_updateFoundReply = nullptr;
    m_readyReply = nullptr;
}

bool StandardUserDriver::answerUpdateFound(UpdateChoice choice) {
    return answer(m_updateFoundReply, choice);
}

bool StandardUserDriver::answerReadyToInstall(UpdateChoice choice) {
    return answer(m_readyReply, choice);
}

// Empties the slot before calling, so any second answer, including one made from inside the reply,
// finds nothing and returns false. An empty slot is the "step not open" case.
bool StandardUserDriver::answer(Reply& pending, UpdateChoice choice) {
    // Taken out first: the reply may start the next step, which can open a new prompt.
    Reply reply = std::exchange(pending, nullptr);
    if (!reply)
        return false;
    reply(choice);
    return true;
}

} // namespace UpdateKit
