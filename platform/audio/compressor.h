#pragma once
// The master bus compressor: a peak follower with attack and release, a gain reduction above
// the threshold by the ratio, then a hard ceiling at 0 dBFS.
namespace velkora {

class Compressor {
public:
    Compressor(double rate, double threshold_db = -10.0, double ratio = 2.5, double attack_s = 0.003,
               double release_s = 0.085);
    void process(float* samples, int count);
    void reset() { envelope_ = 0.0; }
    double threshold_db() const { return threshold_db_; }
    double ratio() const { return ratio_; }

private:
    double threshold_db_, threshold_, ratio_;
    double attack_, release_; // per-sample smoothing coefficients
    double envelope_ = 0.0;
};

} // namespace velkora
