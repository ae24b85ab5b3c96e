#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <initializer_list>
#include <optional>
#include <signal.h>
#include <system_error>

namespace Posix {

// Receives signals as readable data instead of through a handler: the signals are blocked in the
// calling thread (and so in every thread it starts later) and arrive on a descriptor that can be
// polled beside others. Blocking them first means one sent at any later moment waits to be read
// rather than ending the process. The block is lifted again when the object goes (or at once when
// no descriptor could be made); a signal still pending then takes its default action. A signal
// the process ignores when the object is made is left alone and stays ignored.
class SignalDescriptor {
public:
    explicit SignalDescriptor(std::initializer_list<int> signals);
    ~SignalDescriptor();
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    bool isOpen() const { return descriptor_.isOpen(); }
    std::error_code error() const { return error_; }
    int descriptor() const { return descriptor_.get(); }

    // The number of a signal that arrived, without blocking; no value when none waits.
    std::optional<int> take();

private:
    sigset_t signals_;
    bool blocked_ = false;
    FileDescriptor descriptor_;
    std::error_code error_;
};

} // namespace Posix
