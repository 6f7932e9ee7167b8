// Builds a component tree from a parsed form description.
#pragma once

#include "Classes.h"
#include "FormDescription.h"
#include "Published.h"

namespace vcl {

// Sets the root's properties and events, then creates each described component owned by
// the root (a control gets the enclosing control of the description as its parent), sets
// its properties, binds its events to the root's published methods and fills the root's
// published field of its name. Loaded() runs on every created component at the end, the
// root last. Throws EReadError for an unknown class, property, event or handler, a handler
// of the wrong type, a class that does not fit its field, a value of the wrong kind, or a
// published field that no component fills.
void ReadComponents(TComponent& root, TPublishedSection& published,
                    const TObjectDescription& description);

}  // namespace vcl
