/*
 * Plain value types with component-wise arithmetic, and their bridge to JSON. A field point turns
 * 3D through at_height, which moves its y into z and puts the height in y. Points leave as bare
 * arrays through to_json_value and come back through read_point, whose result must be checked
 * before the output is used.
 */
#pragma once
// Small 2D and 3D vectors of the field frame (metres). 3D points are (x, height, y).
#include <cmath>

#include <nlohmann/json.hpp>

namespace velkora {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double ax, double ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(double k) const { return {x / k, y / k}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison without a tolerance: points that differ only by rounding are unequal, and a
    // NaN component makes a point unequal even to itself.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    constexpr double length_squared() const { return x * x + y * y; }
    double length() const { return std::sqrt(x * x + y * y); }
    double distance_to(Vec2 o) const { return (*this - o).length(); }
    double distance_squared_to(Vec2 o) const { return (*this - o).length_squared(); }
    // Gives length 1 up to rounding, so (3, 4) becomes (0.6, 0.8); a zero vector stays zero
    // instead of dividing by zero.
    Vec2 normalized() const {
        const double l = length();
        return l > 0.0 ? Vec2{x / l, y / l} : Vec2{};
    }
    // Turns the x axis toward the y axis: (1, 0) by pi/2 gives about (0, 1). Turning by the
    // negated angle undoes it up to rounding, which VaultNavigation::Frame relies on.
    Vec2 rotated(double radians) const {
        const double c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    bool finite() const { return std::isfinite(x) && std::isfinite(y); }
};

// The point (-1, -1): no position.
inline constexpr Vec2 NO_POINT{-1.0, -1.0};

struct Vec3 {
    double x = 0.0;
    double y = 0.0; // height
    double z = 0.0; // field y
    constexpr Vec3() = default;
    constexpr Vec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        const double l = length();
        return l > 0.0 ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
};

// A field point at a height.
inline constexpr Vec3 at_height(Vec2 p, double h) {
    return {p.x, h, p.y};
}

inline nlohmann::json to_json_value(Vec2 p) {
    return nlohmann::json::array({p.x, p.y});
}
inline nlohmann::json to_json_value(Vec3 p) {
    return nlohmann::json::array({p.x, p.y, p.z});
}

// [x, y] of two finite numbers.
inline bool read_point(const nlohmann::json& v, Vec2& out) {
    // A wrong shape returns before the assignment, so `out` keeps its old value; whole numbers
    // pass and are converted.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<double>(), v[1].get<double>()};
    // By now `out` is overwritten, even when a non-finite component makes this return false.
    return out.finite();
}
inline bool read_point(const nlohmann::json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        return false;
    out = {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

} // namespace velkora
