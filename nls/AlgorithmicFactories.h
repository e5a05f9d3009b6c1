#ifndef NLS_ALGORITHMICFACTORIES_H
#define NLS_ALGORITHMICFACTORIES_H

#include "TEncodingConverter.h"

/*
 * Factories of the converters that compute their output (ISO 8859-1, UTF-8, UCS-4, UTF-7,
 * IMAP modified UTF-7, escaped Unicode), each with UCS-2. Each returns a new converter that
 * the caller owns and releases with ReleaseEncodingConverter(), or null when out of memory.
 */
TEncodingConverter* NEWLATIN1TOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOLATIN1ENCODINGCONVERTER();
TEncodingConverter* NEWUTF8TOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOUTF8ENCODINGCONVERTER();
TEncodingConverter* NEWUCS4TOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOUCS4ENCODINGCONVERTER();
TEncodingConverter* NEWEUCSTOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOEUCSENCODINGCONVERTER();
TEncodingConverter* NEWUTF7TOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOUTF7ENCODINGCONVERTER();
TEncodingConverter* NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER();
TEncodingConverter* NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER();

#endif
