/*
 * Runs a Transfer with a libcurl easy handle on the calling thread. run checks the URL with
 * TransportPolicy, then sets limits and callbacks. A State on run's stack is shared with receive
 * and report during curl_easy_perform. The flags those callbacks set let failure tell apart aborts
 * that libcurl reports with one code.
 */
#include "Transfer.h"

#include "TransportPolicy.h"

#include <QCoreApplication>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace UpdateKit {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::Transfer", text);
}

struct State {
    const Transfer& transfer;
    const Transfer::Sink& sink;
    const Transfer::Progress& progress;
    const std::atomic<bool>& cancelled;
    std::int64_t received = 0;
    bool tooLong = false;
    bool sinkFailed = false;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& state = *static_cast<State*>(context);
    const std::size_t bytes = size * count;
    // Checked before the sink is called, so no byte past maximumBytes reaches it. Returning 0
    // instead of the size makes libcurl stop with a write error.
    if (state.received + static_cast<std::int64_t>(bytes) > state.transfer.maximumBytes) {
        state.tooLong = true;
        return 0;
    }
    if (!state.sink(data, bytes)) {
        state.sinkFailed = true;
        return 0;
    }
    state.received += static_cast<std::int64_t>(bytes);
    return bytes;
}

int report(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto& state = *static_cast<State*>(context);
    // A non-zero result aborts the transfer; this is how a cancel reaches libcurl between
    // callbacks.
    if (state.cancelled.load())
        return 1;
    if (state.progress)
        state.progress(received, state.transfer.exactBytes.value_or(total));
    return 0;
}

void initialiseOnce() {
    static std::once_flag once;
    // call_once makes curl_global_init run exactly once, whichever thread starts the first
    // transfer.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString failure(CURLcode code, const State& state, const char* detail) {
    // The flags come first because both the size limit and a refusing sink end as a write error.
    if (state.tooLong || code == CURLE_FILESIZE_EXCEEDED)
        return tr("The server sent more data than the update feed announced.");
    if (state.sinkFailed)
        return tr("The download could not be saved.");
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return tr("The server redirected the download to an insecure address.");
    if (code == CURLE_OPERATION_TIMEDOUT)
        return tr("The server did not answer in time.");
    return tr("The download failed: %1")
        .arg(QString::fromUtf8(*detail ? detail : curl_easy_strerror(code)));
}

} // namespace

Transfer::Outcome Transfer::run(const Sink& sink, const Progress& progress,
                                const std::atomic<bool>& cancelled) const {
    if (!TransportPolicy::allows(url))
        return {tr("Updates are only downloaded over HTTPS."), false};
    initialiseOnce();
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return {tr("The download could not be started."), false};
    State state{*this, sink, progress, cancelled};
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Plain http is accepted here only because allows already limited it to loopback hosts. A
    // redirect must match redirectProtocols, and one to http fails as an unsupported protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, TransportPolicy::redirectProtocols);
    // HTTP statuses of 400 and above fail the transfer instead of handing the error page to the
    // sink.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximumBytes));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(stallTimeout.count()));
    // Under one byte per second for stallTimeout seconds, the transfer ends as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "UpdateKit");
    const CURLcode code = curl_easy_perform(curl);
    // Checked first, so a cancel is reported as such whatever code the abort produced.
    if (cancelled.load())
        return {std::nullopt, true};
    if (code != CURLE_OK)
        return {failure(code, state, detail), false};
    // libcurl completes a body of another length than announced without error, so the length is
    // compared here.
    if (exactBytes && state.received != *exactBytes)
        return {tr("The download has %1 bytes, but the update feed announced %2.")
                    .arg(state.received)
                    .arg(*exactBytes),
                false};
    return {};
}

} // namespace UpdateKit
