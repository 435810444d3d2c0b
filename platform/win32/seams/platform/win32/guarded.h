// The platform's edge: what the standard library or Qt throws inside an exported call
// never reaches the caller. The call fails instead, with the error that fits
// (ERROR_NOT_ENOUGH_MEMORY for an allocation that could not be had) and the result that
// it documents for a failure.
#pragma once

#include "platform/win32/errors.h"

namespace device {

// Sets the last error for the exception being handled; called only inside a handler.
void FailFromCurrentException() noexcept;

// Marks the calling thread as inside an exported call while it lives, for the fault that
// runs a test out of memory there.
class GuardedCall {
public:
    GuardedCall() noexcept;
    ~GuardedCall();
    GuardedCall(const GuardedCall&) = delete;
    GuardedCall& operator=(const GuardedCall&) = delete;
};

// True when the allocation about to be made inside an exported call is the one that the
// device's faults have fail; the test's allocator asks it.
bool AllocationFails() noexcept;

}  // namespace device

// Runs an exported call's body; anything it throws becomes the call's failure.
template <typename R, typename Body> R Guarded(R failValue, Body&& body) noexcept
{
    device::GuardedCall inside;
    try {
        return body();
    } catch (...) {
        device::FailFromCurrentException();
        return failValue;
    }
}
