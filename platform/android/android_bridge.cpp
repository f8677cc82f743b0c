/*
 * Keeps one process-wide bridge pointer, null until install() sets it; nothing here deletes it.
 */
#include "platform/android/android_bridge.h"

namespace velkora {

namespace {
AndroidBridge* installed = nullptr;
} // namespace

AndroidBridge* AndroidBridge::current() {
    return installed;
}

void AndroidBridge::install(AndroidBridge* bridge) {
    installed = bridge;
}

} // namespace velkora
