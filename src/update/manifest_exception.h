#pragma once

#include "update/update_exception.h"

namespace norvale {

// A refused update manifest or app entry. It is an UpdateException like every failure of the
// update code meant for the user, so the updater catches them in one place; the type only tells
// the release tool and the tests that the manifest was at fault.
class ManifestException : public UpdateException {
public:
  using UpdateException::UpdateException;
};

} // namespace norvale
