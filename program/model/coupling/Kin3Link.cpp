/*
 * Keeps the current reader; null selects a default one, so the getter's reference stays usable.
 */
#include "program/model/coupling/Kin3Link.h"

namespace {
Kin3Reader s_noReader;
Kin3Reader* s_reader = &s_noReader;
} // namespace

Kin3Reader& TheKin3Reader()
{
    return *s_reader;
}

void SetKin3Reader(Kin3Reader* reader)
{
    s_reader = reader ? reader : &s_noReader;
}
