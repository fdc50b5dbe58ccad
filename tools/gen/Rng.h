#pragma once
#include <QString>
#include <QVector>
#include <cmath>
#include <cstdint>

namespace gen {

// A small random source that gives the same numbers on every machine and
// compiler (the std distributions do not). Streams are derived from the run's
// seed, a tag and an entity number, so one student's data does not change when
// another part of the generator draws more or fewer numbers.
class Rng {
public:
    Rng(std::uint64_t seed, const char *tag, std::uint64_t id = 0)
    {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a of the tag
        for (const char *p = tag; *p; ++p)
            h = (h ^ std::uint8_t(*p)) * 1099511628211ull;
        m_state = mix(seed ^ mix(h ^ mix(id + 0x9e3779b97f4a7c15ull)));
    }

    std::uint64_t next()
    {
        m_state += 0x9e3779b97f4a7c15ull;
        return mix(m_state);
    }
    // 0 <= r < n (n > 0).
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // lo <= r <= hi.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return uniform() < p; }
    // Roughly normal: the sum of four uniforms, scaled.
    double normal(double mean, double sd)
    {
        const double s = uniform() + uniform() + uniform() + uniform() - 2.0;
        return mean + sd * s * 1.7320508075688772;
    }
    template <typename T>
    const T &pick(const QVector<T> &v) { return v.at(below(int(v.size()))); }
    // An index drawn by weight.
    int weighted(const QVector<double> &weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double r = uniform() * total;
        for (int i = 0; i < weights.size(); ++i) {
            r -= weights.at(i);
            if (r < 0)
                return i;
        }
        return int(weights.size()) - 1;
    }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QLatin1Char(char('0' + below(10)));
        return s;
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state = 0;
};

} // namespace gen
