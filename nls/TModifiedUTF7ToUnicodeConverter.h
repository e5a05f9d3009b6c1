#ifndef NLS_TMODIFIEDUTF7TOUNICODECONVERTER_H
#define NLS_TMODIFIEDUTF7TOUNICODECONVERTER_H

#include "UTF7DecodingConverter.h"

/*
 * IMAP modified UTF-7 to UCS-2: as UTF-7 with '&' as the shift character ("&-" is '&') and
 * ',' in place of '/'. The shift state, with the bits of the run, lives in the object, so a
 * run cut between two calls goes on; Reset forgets it.
 */
class TModifiedUTF7ToUnicodeConverter : public nls::UTF7DecodingConverter {
public:
    TModifiedUTF7ToUnicodeConverter();
    ~TModifiedUTF7ToUnicodeConverter() override;
};

#endif
