#pragma once

#include "UpdateKit/UserDriver.h"
#include "Updates/AgentUpdateControls.h"

#include <nlohmann/json.hpp>

// The update driver of an app whose updater never gets to show a step (it has no feed), for
// tests of the command language that need no windows: it reports the idle state and offers
// no action. Steps that arrive anyway are declined or acknowledged at once.
class IdleUpdateDriver final : public AgentUpdateControls, public UpdateKit::UserDriver {
public:
    UpdateKit::UserDriver& userDriver() override { return *this; }
    nlohmann::json status() const override {
        return {{"phase", "idle"},      {"version", ""},       {"message", ""},
                {"can-install", false}, {"can-cancel", false}, {"can-dismiss", false}};
    }
    bool install(const QString&) override { return false; }
    bool cancel() override { return false; }
    bool dismissResult() override { return false; }

    void showUserInitiatedUpdateCheck(Cancellation) override {}
    void showUpdateFound(const UpdateKit::AppcastItem&, const UpdateKit::UserUpdateState&,
                         Reply reply) override {
        reply(UpdateKit::UpdateChoice::dismiss);
    }
    void showUpdateNotFound(const UpdateKit::UpdateError&, Acknowledgement done) override {
        done();
    }
    void showUpdaterError(const UpdateKit::UpdateError&, Acknowledgement done) override { done(); }
    void showDownloadInitiated(Cancellation) override {}
    void showDownloadProgress(std::int64_t, std::int64_t) override {}
    void showDownloadDidStartExtractingUpdate() override {}
    void showReadyToInstallAndRelaunch(Reply reply) override {
        reply(UpdateKit::UpdateChoice::dismiss);
    }
    void dismissUpdateInstallation() override {}
};
