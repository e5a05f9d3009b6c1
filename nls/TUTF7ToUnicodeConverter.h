#ifndef NLS_TUTF7TOUNICODECONVERTER_H
#define NLS_TUTF7TOUNICODECONVERTER_H

#include "UTF7DecodingConverter.h"

/*
 * UTF-7 ("UNICODE-1-1-UTF-7") to UCS-2. "+-" is '+'; a run ends at '-' (absorbed) or any
 * other character outside the base64 alphabet. Invalid input gives -1302 after the whole
 * input was converted. A run open when a call ends (input used up or output full) goes on
 * with the next call; Reset forgets it.
 */
class TUTF7ToUnicodeConverter : public nls::UTF7DecodingConverter {
public:
    TUTF7ToUnicodeConverter();
    ~TUTF7ToUnicodeConverter() override;
};

#endif
