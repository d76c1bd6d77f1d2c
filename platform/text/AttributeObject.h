#pragma once
// Base of the small reference objects stored as attribute values (tracked-change revisions,
// section ends, editor objects). Unlike text blocks and lists they compare by their OWN
// equality: two distinct objects that are isEqual() make runs merge.

#include <QString>
#include <cstddef>
#include <memory>

class AttributeObject {
public:
    virtual ~AttributeObject() = default;
    // True when other is an object of the same kind with an equal value. Must be symmetric
    // enough for run merging (a.isEqual(b) is asked with a = left run's value).
    virtual bool isEqual(const AttributeObject &other) const = 0;
    // Equal objects must hash alike.
    virtual size_t hash() const = 0;
    // Short text for test output and debugging.
    virtual QString description() const { return QStringLiteral("AttributeObject"); }
};

using AttributeObjectPtr = std::shared_ptr<const AttributeObject>;
