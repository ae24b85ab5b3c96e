#pragma once

#include "AppcastItem.h"
#include "UpdateChoice.h"
#include "UpdateError.h"
#include "UserUpdateState.h"

#include <cstdint>
#include <functional>

namespace UpdateKit {

// Shows an update session to the user, one method per step; the Updater calls them on the GUI
// thread. Steps that wait for the user are answered through their callbacks, each at most once.
class UserDriver {
public:
    using Cancellation = std::function<void()>;
    using Acknowledgement = std::function<void()>;
    using Reply = std::function<void(UpdateChoice)>;

    virtual ~UserDriver() = default;

    virtual void showUserInitiatedUpdateCheck(Cancellation cancellation) = 0;
    virtual void showUpdateFound(const AppcastItem& item, const UserUpdateState& state,
                                 Reply reply) = 0;
    // Result steps: the acknowledgement is called once the user has seen the result.
    virtual void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) = 0;
    virtual void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) = 0;
    virtual void showDownloadInitiated(Cancellation cancellation) = 0;
    // Bytes received so far and the expected total.
    virtual void showDownloadProgress(std::int64_t received, std::int64_t total) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    // Answered asynchronously: the reply is called once the user decides.
    virtual void showReadyToInstallAndRelaunch(Reply reply) = 0;
    virtual void dismissUpdateInstallation() = 0;

    // A session nobody asked for (a scheduled check, an update downloaded without asking) started.
    // It shows nothing, but `cancellation` ends it like the cancel of a check the user asked for.
    // Such a session ends with backgroundSessionEnded(), also when it went on to show steps. The
    // standard interface has nothing to show for either.
    virtual void backgroundSessionStarted(Cancellation cancellation) { (void)cancellation; }
    virtual void backgroundSessionEnded() {}

protected:
    UserDriver() = default;
    UserDriver(const UserDriver&) = default;
    UserDriver& operator=(const UserDriver&) = default;
};

} // namespace UpdateKit
