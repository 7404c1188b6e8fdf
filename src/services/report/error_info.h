#pragma once

#include "foundation/base/failure.h"

#include <string>

namespace qel {

/// What the player is told of `failure`, in their language. Empty for a code that has no message.
std::wstring GetErrorMessage(const Failure& failure);

/// The message, followed by the numbers that support will ask for.
std::wstring GetErrorMessageText(const Failure& failure);

/// Those numbers alone: "ERROR CODE = -61 (43914, 112)", the stage and the result in one number, then the detail.
std::wstring GetErrorCodeText(const Failure& failure);

/// Whether a failure is of a kind that a failing disk causes, so that the drives are worth asking.
bool IsDiskRelatedError(const Failure& error);

/// How a failure is told. A disk's fault while drives report trouble is told as those drives: the report gets the
/// failure under `UnstableDisk` without them, the player its message with them. Otherwise both are the failure.
struct ToldFailure
{
    Failure reported;
    Failure shown;
};
ToldFailure ChooseWhatIsTold(const Failure& failure);

/// The publisher's help page for the failure.
std::wstring GetErrorPageUrl(const Failure& error);

} // namespace qel
