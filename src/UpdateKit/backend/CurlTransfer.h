#pragma once

#include "UpdateKit/CancelFlag.h"
#include "UpdateKit/Transfer.h"

namespace UpdateKit::CurlTransfer {

// Runs `transfer` with libcurl to its end on the calling thread, as Transfer describes it.
Transfer::Outcome run(const Transfer& transfer, const Transfer::Sink& sink,
                      const Transfer::Progress& progress, CancelFlag& cancelled);

} // namespace UpdateKit::CurlTransfer
