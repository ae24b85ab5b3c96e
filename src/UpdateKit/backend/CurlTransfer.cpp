/*
 * Runs one HTTP or HTTPS download with libcurl on the calling thread: run checks the address,
 * configure sets limits and callbacks on an easy handle, and perform drives it through a multi
 * handle so that a CancelFlag can interrupt the wait. The receive and report callbacks share a
 * State with run, and its flags let failure turn curl's result code into a message saying which
 * limit ended the transfer.
 */
#include "CurlTransfer.h"

#include "UpdateKit/TransportPolicy.h"

#include <QCoreApplication>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace UpdateKit::CurlTransfer {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::Transfer", text);
}

// Lives on run's stack for the whole transfer; curl reaches it through the context pointer given
// to both callbacks.
struct State {
    const Transfer& transfer;
    const Transfer::Sink& sink;
    const Transfer::Progress& progress;
    std::int64_t received = 0;
    bool tooLong = false;
    bool sinkFailed = false;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& state = *static_cast<State*>(context);
    const std::size_t bytes = size * count;
    // Checked before the sink is called, so the sink never sees bytes beyond maximumBytes; with a
    // limit of 1000 and 900 received, a 200-byte chunk sets tooLong. Returning less than the chunk
    // makes curl end the transfer with a write error, which failure reads through the two flags.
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

// With exactBytes the announced size is reported as the total instead of curl's, which is 0 until
// the server sends a length. Returning 0 lets the transfer go on.
int report(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto& state = *static_cast<State*>(context);
    state.progress(received, state.transfer.exactBytes.value_or(total));
    return 0;
}

// curl_global_init must not run on several threads at once; call_once runs it a single time even
// when the first transfers start together.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString failure(CURLcode code, const State& state, const char* detail, bool pastDeadline) {
    const Transfer& transfer = state.transfer;
    // The limit checks come first because a stopped write reaches here only as a write error code.
    if ((state.tooLong || code == CURLE_FILESIZE_EXCEEDED) && transfer.exactBytes)
        return tr("The server sent more data than the update feed announced.");
    if (state.tooLong || code == CURLE_FILESIZE_EXCEEDED)
        return tr("The server sent more than %1 bytes.").arg(transfer.maximumBytes);
    if (state.sinkFailed)
        return tr("The download could not be saved.");
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return tr("The server redirected the download to an insecure address.");
    // Both the overall deadline and the stall limit end with CURLE_OPERATION_TIMEDOUT; the elapsed
    // time measured in run tells them apart. ceil rounds up, so a deadline of 1500 ms is shown as
    // 2 seconds.
    if (code == CURLE_OPERATION_TIMEDOUT && pastDeadline)
        return tr("The transfer did not finish within its time limit of %1 seconds.")
            .arg(std::chrono::ceil<std::chrono::seconds>(*transfer.deadline).count());
    if (code == CURLE_OPERATION_TIMEDOUT)
        return tr("The server did not answer in time.");
    // detail is the error buffer curl fills; when it stayed empty the generic text for the code is
    // used.
    return tr("The download failed: %1")
        .arg(QString::fromUtf8(*detail ? detail : curl_easy_strerror(code)));
}

void configure(CURL* curl, const QByteArray& address, State& state, char* detail) {
    const Transfer& transfer = state.transfer;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Only http and https for the first address; redirects are limited by TransportPolicy's list
    // and otherwise end with CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, TransportPolicy::redirectProtocols);
    // Makes an HTTP status of 400 or above a failure instead of saving the error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for timeouts, which does not mix with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A name lookup runs on a thread of libcurl's own, and one the DNS never answers takes as
    // long as the resolver's retries. Ending the transfer leaves that thread to finish alone (it
    // holds nothing of the transfer and frees its own state) instead of waiting for it, so that a
    // cancel ends the transfer at once. Its code stays: this module is never unloaded.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    // Lets curl refuse at once when the server announces a length above the limit; receive catches
    // servers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(transfer.maximumBytes));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(transfer.stallTimeout.count()));
    // A transfer slower than 1 byte per second for stallTimeout seconds is ended as stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(transfer.stallTimeout.count()));
    if (transfer.deadline)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.deadline->count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    if (state.progress) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    }
    // detail must hold CURL_ERROR_SIZE bytes and outlive the transfer; run keeps it on its stack.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "UpdateKit");
}

// Runs the transfer through a multi handle, whose wait `cancelled` can wake; the transfer's own
// result, or nothing when it was cancelled.
std::optional<CURLcode> perform(CURL* curl, CancelFlag& cancelled) {
    using Multi = std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)>;
    const Multi multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    // The waker lets a cancel from another thread break curl_multi_poll at once instead of after
    // its 1000 ms timeout; it is cleared before the multi handle is freed, so it never reaches a
    // freed handle.
    cancelled.setWaker([handle = multi.get()] { curl_multi_wakeup(handle); });
    int running = 1;
    while (running && !cancelled.raised()) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running)
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    cancelled.setWaker(nullptr);
    std::optional<CURLcode> result;
    int left = 0;
    // Collects the easy handle's own result; when the loop stopped early and no DONE message came,
    // CURLE_RECV_ERROR is returned instead.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    // The easy handle must leave the multi handle before either is cleaned up; the multi handle
    // goes when this function returns, the easy one later in run.
    curl_multi_remove_handle(multi.get(), curl);
    // A raised flag wins over any result, even that of a transfer that finished.
    if (cancelled.raised())
        return std::nullopt;
    return result.value_or(CURLE_RECV_ERROR);
}

} // namespace

Transfer::Outcome run(const Transfer& transfer, const Transfer::Sink& sink,
                      const Transfer::Progress& progress, CancelFlag& cancelled) {
    // Checked before any network use, so a refused address never reaches curl.
    if (!TransportPolicy::allows(transfer.url))
        return {tr("Updates are only downloaded over HTTPS."), false};
    initialiseOnce();
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return {tr("The download could not be started."), false};
    State state{transfer, sink, progress};
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray address = transfer.url.toEncoded();
    configure(handle.get(), address, state, detail);
    const auto started = std::chrono::steady_clock::now();
    const std::optional<CURLcode> code = perform(handle.get(), cancelled);
    if (!code)
        return {std::nullopt, true};
    // Decides whether a timeout was the deadline or a stall; see failure.
    const bool pastDeadline =
        transfer.deadline && std::chrono::steady_clock::now() - started >= *transfer.deadline;
    // The third value is set only when the byte limit ended the transfer.
    if (*code != CURLE_OK)
        return {failure(*code, state, detail, pastDeadline), false,
                state.tooLong || *code == CURLE_FILESIZE_EXCEEDED};
    // Catches a body shorter than announced: 900 bytes received against an announced 1000 fail
    // here.
    if (transfer.exactBytes && state.received != *transfer.exactBytes)
        return {tr("The download has %1 bytes, but the update feed announced %2.")
                    .arg(state.received)
                    .arg(*transfer.exactBytes),
                false};
    return {};
}

} // namespace UpdateKit::CurlTransfer
