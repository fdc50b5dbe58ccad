#include "shared/grid/ExchangeOrder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

namespace gridsort {

namespace {

using Ranks = std::vector<std::vector<int>>;

// Rows of one tie group in grid order, with the number of smaller rows (or
// rows standing for them) that lie after each one, up to the next.
struct Stream {
    std::vector<int> rows;
    std::vector<int64_t> smallerAfter;
};

class Fenwick {
public:
    explicit Fenwick(int n) : m_t(size_t(n) + 1, 0) {}
    void add(int i)
    {
        for (++i; i < int(m_t.size()); i += i & -i)
            ++m_t[size_t(i)];
    }
    // Count in [0, i).
    int prefix(int i) const
    {
        int s = 0;
        for (; i > 0; i -= i & -i)
            s += m_t[size_t(i)];
        return s;
    }
    int range(int from, int to) const { return to > from ? prefix(to) - prefix(from) : 0; }

private:
    std::vector<int> m_t;
};

// A sequence kept in a treap by position, counting its "moving" items, so the
// queue of tied rows can be rotated and appended to in logarithmic time.
class Sequence {
public:
    explicit Sequence(size_t capacity)
    {
        m_nodes.reserve(capacity + 1);
        m_nodes.push_back({}); // node 0 is the empty tree
    }

    int size() const { return size(m_root); }
    int moving() const { return m_nodes[size_t(m_root)].moving; }

    void insert(int pos, int value, bool moving)
    {
        const int n = int(m_nodes.size());
        Node node;
        node.value = value;
        node.priority = m_rng();
        node.size = 1;
        node.isMoving = moving;
        node.moving = moving ? 1 : 0;
        m_nodes.push_back(node);
        int a = 0, b = 0;
        split(m_root, pos, a, b);
        m_root = merge(merge(a, n), b);
    }

    // Moving items among the first `count` positions.
    int movingBefore(int count) const
    {
        int t = m_root, total = 0;
        while (t != 0 && count > 0) {
            const Node &n = m_nodes[size_t(t)];
            const int left = size(n.left);
            if (count <= left) {
                t = n.left;
                continue;
            }
            total += m_nodes[size_t(n.left)].moving + (n.isMoving ? 1 : 0);
            count -= left + 1;
            t = n.right;
        }
        return total;
    }

    std::vector<int> values() const
    {
        std::vector<int> out;
        out.reserve(size_t(size()));
        std::vector<int> stack;
        int t = m_root;
        while (t != 0 || !stack.empty()) {
            while (t != 0) {
                stack.push_back(t);
                t = m_nodes[size_t(t)].left;
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(m_nodes[size_t(t)].value);
            t = m_nodes[size_t(t)].right;
        }
        return out;
    }

private:
    struct Node {
        int left = 0, right = 0, size = 0, moving = 0, value = 0;
        uint32_t priority = 0;
        bool isMoving = false;
    };

    int size(int t) const { return m_nodes[size_t(t)].size; }
    void update(int t)
    {
        Node &n = m_nodes[size_t(t)];
        n.size = 1 + size(n.left) + size(n.right);
        n.moving = (n.isMoving ? 1 : 0) + m_nodes[size_t(n.left)].moving + m_nodes[size_t(n.right)].moving;
    }
    void split(int t, int pos, int &a, int &b)
    {
        if (t == 0) {
            a = b = 0;
            return;
        }
        Node &n = m_nodes[size_t(t)];
        if (size(n.left) < pos) {
            int r = 0;
            split(n.right, pos - size(n.left) - 1, r, b);
            m_nodes[size_t(t)].right = r;
            a = t;
        } else {
            int l = 0;
            split(n.left, pos, a, l);
            m_nodes[size_t(t)].left = l;
            b = t;
        }
        update(t);
    }
    int merge(int a, int b)
    {
        if (a == 0 || b == 0)
            return a != 0 ? a : b;
        if (m_nodes[size_t(a)].priority > m_nodes[size_t(b)].priority) {
            m_nodes[size_t(a)].right = merge(m_nodes[size_t(a)].right, b);
            update(a);
            return a;
        }
        m_nodes[size_t(b)].left = merge(a, m_nodes[size_t(b)].left);
        update(b);
        return b;
    }

    std::vector<Node> m_nodes;
    int m_root = 0;
    std::minstd_rand m_rng{20101205};
};

// The queue of a tie group while the scan passes it. Each row is appended when
// the scan reaches it; each smaller row met while the queue is not empty takes
// the queue's front to its back. Items marked fixed (keys that cannot be
// compared) rotate like the others; the returned counts say, per stream row,
// how many of the rotations after it took a moving item from the front.
std::vector<int> rotateQueue(const Stream &s, const std::vector<char> &fixed, std::vector<int64_t> *movingTurns)
{
    const int m = int(s.rows.size());
    Sequence q(static_cast<size_t>(m));
    int front = 0;
    if (movingTurns)
        movingTurns->assign(size_t(m), 0);
    for (int k = 0; k < m; ++k) {
        const bool moving = fixed.empty() || !fixed[size_t(k)];
        if (q.size() == 0) {
            q.insert(0, k, moving);
            front = 0;
        } else {
            q.insert(front, k, moving);
            ++front;
        }
        const int64_t turns = s.smallerAfter[size_t(k)];
        if (turns <= 0)
            continue;
        const int size = q.size();
        const int rest = int(turns % size);
        if (movingTurns) {
            int64_t count = (turns / size) * q.moving();
            if (front + rest <= size)
                count += q.movingBefore(front + rest) - q.movingBefore(front);
            else
                count += q.moving() - q.movingBefore(front) + q.movingBefore(front + rest - size);
            (*movingTurns)[size_t(k)] = count;
        }
        front = (front + rest) % size;
    }
    const std::vector<int> linear = q.values();
    std::vector<int> out;
    out.reserve(linear.size());
    for (int i = 0; i < m; ++i)
        out.push_back(linear[size_t((front + i) % m)]);
    return out;
}

std::vector<int> solve(const Ranks &ranks, const Stream &s, size_t level)
{
    const int m = int(s.rows.size());
    if (m <= 1)
        return s.rows;
    if (level == ranks.size()) {
        // Rows equal on every criterion only rotate.
        std::vector<int> out;
        for (int k : rotateQueue(s, {}, nullptr))
            out.push_back(s.rows[size_t(k)]);
        return out;
    }
    const std::vector<int> &rank = ranks[level];

    std::vector<char> fixed(size_t(m), 0);
    bool anyFixed = false;
    for (int k = 0; k < m; ++k) {
        fixed[size_t(k)] = rank[size_t(s.rows[size_t(k)])] < 0 ? 1 : 0;
        anyFixed = anyFixed || fixed[size_t(k)];
    }
    if (anyFixed) {
        // Rows that cannot be compared never swap with their group: they only
        // rotate when they are at the queue's front. The comparable rows feel
        // only the rotations that reach one of them.
        std::vector<int64_t> turns;
        const std::vector<int> places = rotateQueue(s, fixed, &turns);
        Stream movers;
        for (int k = 0; k < m; ++k) {
            if (fixed[size_t(k)]) {
                if (!movers.rows.empty())
                    movers.smallerAfter.back() += turns[size_t(k)];
                continue;
            }
            movers.rows.push_back(s.rows[size_t(k)]);
            movers.smallerAfter.push_back(turns[size_t(k)]);
        }
        const std::vector<int> moved = solve(ranks, movers, level);
        std::vector<int> out;
        out.reserve(size_t(m));
        size_t next = 0;
        for (int k : places)
            out.push_back(fixed[size_t(k)] ? s.rows[size_t(k)] : moved[next++]);
        return out;
    }

    // Groups of equal rank, smallest first; within a group, stream order.
    std::vector<int> byRank(static_cast<size_t>(m));
    std::iota(byRank.begin(), byRank.end(), 0);
    std::stable_sort(byRank.begin(), byRank.end(), [&](int a, int b) {
        return rank[size_t(s.rows[size_t(a)])] < rank[size_t(s.rows[size_t(b)])];
    });
    std::vector<int64_t> before(size_t(m) + 1, 0); // smaller rows standing before stream row k
    for (int k = 0; k < m; ++k)
        before[size_t(k) + 1] = before[size_t(k)] + s.smallerAfter[size_t(k)];

    Fenwick placed(m);
    std::vector<int> out;
    out.reserve(size_t(m));
    for (int g = 0; g < m;) {
        int e = g + 1;
        const int r = rank[size_t(s.rows[size_t(byRank[size_t(g)])])];
        while (e < m && rank[size_t(s.rows[size_t(byRank[size_t(e)])])] == r)
            ++e;
        Stream group;
        for (int t = g; t < e; ++t) {
            const int k = byRank[size_t(t)];
            const int next = t + 1 < e ? byRank[size_t(t) + 1] : m;
            group.rows.push_back(s.rows[size_t(k)]);
            group.smallerAfter.push_back(before[size_t(next)] - before[size_t(k)] + placed.range(k + 1, next));
        }
        const std::vector<int> sorted = solve(ranks, group, level + 1);
        out.insert(out.end(), sorted.begin(), sorted.end());
        for (int t = g; t < e; ++t)
            placed.add(byRank[size_t(t)]);
        g = e;
    }
    return out;
}

} // namespace

std::vector<int> exchangeOrder(const Ranks &ranks, int rows)
{
    Stream all;
    all.rows.resize(size_t(std::max(rows, 0)));
    std::iota(all.rows.begin(), all.rows.end(), 0);
    all.smallerAfter.assign(all.rows.size(), 0);
    return solve(ranks, all, 0);
}

std::vector<int> exchangeOrderByExchange(const Ranks &ranks, int rows)
{
    std::vector<int> a(size_t(std::max(rows, 0)));
    std::iota(a.begin(), a.end(), 0);
    // True when the row at i must give way to the row at j.
    const auto outOfOrder = [&](int x, int y) {
        for (const std::vector<int> &rank : ranks) {
            const int rx = rank[size_t(x)], ry = rank[size_t(y)];
            if (rx < 0 || ry < 0)
                return false;
            if (rx != ry)
                return rx > ry;
        }
        return false;
    };
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = i + 1; j < a.size(); ++j)
            if (outOfOrder(a[i], a[j]))
                std::swap(a[i], a[j]);
    return a;
}

} // namespace gridsort
