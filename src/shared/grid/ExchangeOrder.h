#pragma once
// The row order of the grid sort, computed in O(n log n).
//
// The sort's order is defined by an exchange procedure: for each position i,
// every later row j is compared with the row now at i, and the two change
// places when they are out of order. That procedure is not stable (keys 2, 2',
// 1 give 1, 2', 2) and leaves rows whose keys cannot be compared (an invalid
// date) where they are. exchangeOrder gives exactly the order it would give,
// without its n²/2 comparisons:
//
// - Rows whose key at a criterion cannot be compared keep their slots while
//   the others of their tie group move around them.
// - The final order of rows that tie on every criterion is fixed by how often
//   smaller rows (which carry the running minimum past them) occur between
//   them: each such row rotates the queue of tied rows that the scan has
//   passed by one place. Counting those rows with a Fenwick tree and keeping
//   the queue in an order-statistics tree gives the order without replaying
//   the exchanges.
#include <vector>

namespace gridsort {

// ranks[c][r] is row r's rank under criterion c, smaller first (the direction
// already applied); -1 marks a key that cannot be compared with any other.
// Returns the rows (0-based) in their sorted order.
std::vector<int> exchangeOrder(const std::vector<std::vector<int>> &ranks, int rows);

// The exchange procedure itself, for checking and for small inputs.
std::vector<int> exchangeOrderByExchange(const std::vector<std::vector<int>> &ranks, int rows);

} // namespace gridsort
