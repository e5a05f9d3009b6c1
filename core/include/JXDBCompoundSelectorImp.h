#ifndef JXDBCOMPOUNDSELECTORIMP_H
#define JXDBCOMPOUNDSELECTORIMP_H

#include "JXDBSelectorBase.h"
#include "JXDBSelectorBaseImp.h"

// Base of an access library's compound selector: left, the set operation's phrase, right, then
// its own ORDER BY, with no parentheses around the operands (ordering columns unqualified):
//
//   left Space Union Space right [OrderBy items]
//
// Both operands are kept alive by the compound.
class JXDBCompoundSelectorImp : public JXDBSelectorBaseImp {
public:
    JXDBCompoundSelectorImp(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey key,
                            const JXDBSelectorBase& right);
    ~JXDBCompoundSelectorImp() override;

    JXCString asString(const JXDBPhraseBook& book) const override;

    const JXDBSelectorBase& left() const noexcept { return left_; }
    JXDBPhraseBook::JXDBPhraseKey operation() const noexcept { return key_; }
    const JXDBSelectorBase& right() const noexcept { return right_; }

private:
    JXDBSelectorBase left_;
    JXDBPhraseBook::JXDBPhraseKey key_;
    JXDBSelectorBase right_;
};

#endif
