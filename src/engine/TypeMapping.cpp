// SCAFFOLD: replaced by the real mapping.
#include "engine/TypeMapping.h"
namespace quillet {
ColumnDescription MapServerColumn(const ServerColumn& c, bool) { return {c.name, ColumnKind::Other, ColumnSubKind::None, 0, 0, 0, c.typeName}; }
}  // namespace quillet
