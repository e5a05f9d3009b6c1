/*
 * Supplies the defaults of the collectable base class, which treat an object as having no
 * contents: nothing is stored, the hash is 0 and only class ids are compared.
 */
#include "JXCollectable.h"

JXCollectable* JXCollectable::newSpecies() const { return new JXCollectable; }
JXCollectable* JXCollectable::copy() const { return new JXCollectable(*this); }
JXClassID JXCollectable::isA() const { return JX_COLLECTABLE; }
JXCollectable::~JXCollectable() = default;
unsigned JXCollectable::binaryStoreSize() const { return 0; }

int JXCollectable::compareTo(const JXCollectable* other) const {
    // Null sorts before any object; two objects of one class tie.
    if (!other) return 1;
    JXClassID a = isA(), b = other->isA();
    return a == b ? 0 : (a < b ? -1 : 1);
}

unsigned JXCollectable::hash() const { return 0; }
bool JXCollectable::isEqual(const JXCollectable* other) const { return other && other->isA() == isA(); }
void JXCollectable::restoreGuts(std::FILE*) {}
void JXCollectable::restoreGuts(std::istream&) {}
void JXCollectable::saveGuts(std::FILE*) const {}
void JXCollectable::saveGuts(std::ostream&) const {}
