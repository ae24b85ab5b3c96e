// A backend module as another build of the app makes it, seen from this one: its factory does
// not know this revision of the interface and hands out nothing.
#include "UpdateKit/UpdateBackend.h"

extern "C" __attribute__((visibility("default"))) const UpdateKit::UpdateBackend*
quorvelUpdateBackend(int) {
    return nullptr;
}
