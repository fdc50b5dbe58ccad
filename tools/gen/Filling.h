#pragma once
// Whether this thread is filling a database with the generated institution
// (gen::fill, gen::generate): the test kit lets a test's data through the
// write guard while it is.
namespace gen {

bool filling();

class Filling {
public:
    Filling();
    ~Filling();
    Filling(const Filling &) = delete;
    Filling &operator=(const Filling &) = delete;
};

} // namespace gen
