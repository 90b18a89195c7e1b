/*
 * Writes one fixed line to stderr and flushes it at once.
 */
#include "output/Event.h"

#include <cstdio>

namespace lumorax {

void writeDoCalledLine() {
    std::fputs("Event::Do called.\n", stderr);
    std::fflush(stderr);
}

} // namespace lumorax
