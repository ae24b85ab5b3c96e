#include "StandardError.h"

#include <cstdio>

namespace StandardError {

void tell(const QString& line) {
    std::fprintf(stderr, "Quorvel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace StandardError
