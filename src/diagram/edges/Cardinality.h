#pragma once

// Cardinality of one end of a relationship (crow's-foot notation). Edges store it as a plain int, so
// values read from files that lie outside this range survive and simply draw no symbol.
enum class Cardinality : int {
    One = 0,
    Many = 1,
    ZeroOrOne = 2,
    ZeroOrMany = 3,
};
