// floodlib compiles its own sources with an ISO-8859-1 execution charset; a
// program using it keeps its own: this UTF-8 literal stays two bytes.
static_assert(sizeof("ö") == 3, "floodlib's usage requirements re-encode string literals");
