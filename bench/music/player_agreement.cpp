// How closely our player agrees with libxmp on whole songs. Each song is
// rendered once through (the length each player finds) by our mixer and by
// libxmp (linear interpolation, full stereo separation, 44100 Hz), and
// compared on three counts:
//   - length: the difference, in seconds and in rows at the song's starting
//     speed and BPM;
//   - note onsets: rises of the 10 ms energy of the mono mix, found in both
//     renders and paired up; the offset of each pair, against a tick at the
//     starting BPM;
//   - loudness: the correlation of the 50 ms RMS envelopes (mono, left,
//     right) over the length both share, and the level difference.
// The players differ by design in places (ramps, rounding, pan law, some
// effect rules), so the figures are read, not asserted.
//
// usage: player_agreement [-v] [FILE.xm ...]   (default: the embedded song and
//        the corpus songs; -v prints the lag found in every window)

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data.h"
#include "music/output.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "music/song_file.h"
#include "music/song_render.h"
#include "song_files.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int64_t kMaxFrames = int64_t(kRate) * 900;
constexpr int32_t kEnergyWindow = kRate / 100;  // 10 ms
constexpr int32_t kEnergyHop = kRate / 400;     // 2.5 ms
constexpr int32_t kRiseHops = 4;                // a rise is measured over 10 ms
constexpr double kOnsetRiseDb = 10.0;
constexpr double kSilenceDb = -40.0;            // relative to the loudest attack
constexpr int32_t kPeakRadiusHops = 12;          // one onset per 30 ms at most
constexpr double kPairingSeconds = 0.060;
constexpr int32_t kLoudnessWindow = kRate / 20;  // 50 ms
constexpr int32_t kLagWindowHops = 800;          // 2 s
constexpr int32_t kMaxLagHops = 40;              // 100 ms
constexpr double kReliableCorrelation = 0.5;

using Pcm = std::vector<int16_t>;  // interleaved stereo

bool verbose = false;  // -v: the lag of every window

struct Timing {
    double rowSeconds = 0;
    double tickSeconds = 0;
};

bool renderOurs(const std::vector<uint8_t>& bytes, const std::string& name, Pcm& pcm, Timing& timing) {
    std::string error;
    std::unique_ptr<Song> song = loadSongBytes(bytes, name.c_str(), error);
    if (!song) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const double tickFrames = framesPerTick(kRate, song->defaultBpm);
    timing.tickSeconds = tickFrames / kRate;
    timing.rowSeconds = std::max(1, int32_t(song->defaultTempo)) * tickFrames / kRate;
    pcm = renderSongOnce(*song, kRate, kMaxFrames);
    freeSong(std::move(song));
    return true;
}

// Until libxmp's own end-of-song detection says the song has come round.
bool renderLibxmp(std::vector<uint8_t>& bytes, Pcm& pcm) {
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), long(bytes.size())) != 0) {
        xmp_free_context(context);
        return false;
    }
    xmp_start_player(context, kRate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_MIX, 100);
    xmp_frame_info info{};
    while (int64_t(pcm.size() / 2) < kMaxFrames && xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &info);
        if (info.loop_count > 0) break;
        const int16_t* buffer = static_cast<const int16_t*>(info.buffer);
        pcm.insert(pcm.end(), buffer, buffer + info.buffer_size / 2);
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return true;
}

std::vector<double> mono(const Pcm& pcm) {
    std::vector<double> m(pcm.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = (double(pcm[2 * i]) + double(pcm[2 * i + 1])) / (2.0 * 32768.0);
    return m;
}

std::vector<double> side(const Pcm& pcm, int which) {
    std::vector<double> s(pcm.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = double(pcm[2 * i + size_t(which)]) / 32768.0;
    return s;
}

// The 10 ms log energy of the signal's first difference, every 2.5 ms: the
// difference stresses the attack of a note over what already sounds.
std::vector<double> attackEnergyDb(const std::vector<double>& signal) {
    std::vector<double> energyDb;
    for (size_t start = 1; start + kEnergyWindow <= signal.size(); start += kEnergyHop) {
        double sum = 0;
        for (size_t i = start; i < start + kEnergyWindow; ++i) sum += (signal[i] - signal[i - 1]) * (signal[i] - signal[i - 1]);
        energyDb.push_back(10.0 * std::log10(sum / kEnergyWindow + 1e-12));
    }
    return energyDb;
}

// Onset strength per hop: how far the attack energy rose over the last
// 10 ms, ignoring what lies far below the song's loudest moments.
std::vector<double> onsetStrength(const std::vector<double>& signal) {
    const std::vector<double> energyDb = attackEnergyDb(signal);
    const double loudest = energyDb.empty() ? 0 : *std::max_element(energyDb.begin(), energyDb.end());
    std::vector<double> rise(energyDb.size(), 0.0);
    for (size_t k = kRiseHops; k < energyDb.size(); ++k) {
        if (energyDb[k] < loudest + kSilenceDb) continue;
        const double before = *std::min_element(energyDb.begin() + long(k - kRiseHops), energyDb.begin() + long(k));
        rise[k] = std::max(0.0, energyDb[k] - before);
    }
    return rise;
}

double hopSeconds(size_t k) { return (double(k) * kEnergyHop + 1 + kEnergyWindow) / kRate; }

// Onset times in seconds: peaks of the onset strength.
std::vector<double> onsets(const std::vector<double>& rise) {
    std::vector<double> times;
    for (size_t k = 0; k < rise.size(); ++k) {
        if (rise[k] < kOnsetRiseDb) continue;
        const size_t from = k >= size_t(kPeakRadiusHops) ? k - kPeakRadiusHops : 0;
        const size_t to = std::min(rise.size(), k + kPeakRadiusHops + 1);
        bool peak = true;
        for (size_t j = from; j < to && peak; ++j) peak = rise[j] < rise[k] || (rise[j] == rise[k] && j >= k);
        if (peak) times.push_back(hopSeconds(k));
    }
    return times;
}

struct LagAgreement {
    size_t windows = 0, reliable = 0;
    double medianMs = 0, worstMs = 0, withinTick = 0;
};

// The lag between the two onset strength curves, window by window: the
// shift within ±100 ms that correlates them best. Windows whose best
// correlation is weak (few or unlike onsets) are left out.
LagAgreement compareLags(const std::vector<double>& ours, const std::vector<double>& theirs, double tickSeconds) {
    const size_t n = std::min(ours.size(), theirs.size());
    LagAgreement result;
    std::vector<double> lags;
    for (size_t start = kMaxLagHops; start + kLagWindowHops + kMaxLagHops <= n; start += kLagWindowHops) {
        ++result.windows;
        double best = -1;
        int32_t bestLag = 0;
        for (int32_t lag = -kMaxLagHops; lag <= kMaxLagHops; ++lag) {
            double ab = 0, aa = 0, bb = 0;
            for (size_t k = start; k < start + kLagWindowHops; ++k) {
                const double a = ours[k], b = theirs[size_t(int64_t(k) + lag)];
                ab += a * b, aa += a * a, bb += b * b;
            }
            const double r = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
            if (r > best) best = r, bestLag = lag;
        }
        if (verbose) std::printf("    %7.1f s: lag %+6.1f ms, r %.2f\n", hopSeconds(start), bestLag * 2.5, best);
        if (best < kReliableCorrelation) continue;
        lags.push_back(std::abs(double(bestLag) * kEnergyHop / kRate));
    }
    result.reliable = lags.size();
    if (lags.empty()) return result;
    std::sort(lags.begin(), lags.end());
    result.medianMs = lags[lags.size() / 2] * 1000;
    result.worstMs = lags.back() * 1000;
    result.withinTick =
        double(std::count_if(lags.begin(), lags.end(), [&](double l) { return l <= tickSeconds; })) / double(lags.size());
    return result;
}

std::vector<double> rmsEnvelope(const std::vector<double>& signal, size_t frames) {
    std::vector<double> envelope;
    for (size_t start = 0; start + kLoudnessWindow <= frames; start += kLoudnessWindow) {
        double sum = 0;
        for (int32_t i = 0; i < kLoudnessWindow; ++i) sum += signal[start + size_t(i)] * signal[start + size_t(i)];
        envelope.push_back(std::sqrt(sum / kLoudnessWindow));
    }
    return envelope;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= double(n), mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double levelDb(const std::vector<double>& signal, size_t frames) {
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) sum += signal[i] * signal[i];
    return 10.0 * std::log10(sum / double(std::max<size_t>(frames, 1)) + 1e-20);
}

struct OnsetAgreement {
    size_t ours = 0, theirs = 0, paired = 0;
    double medianMs = 0, p95Ms = 0, withinTick = 0;  // fraction of pairs within one tick
};

// Each of our onsets pairs with the nearest of libxmp's within the pairing
// distance, each of theirs used once, in time order.
OnsetAgreement compareOnsets(const std::vector<double>& ours, const std::vector<double>& theirs, double until,
                             double tickSeconds) {
    OnsetAgreement result;
    std::vector<double> offsets;
    std::vector<bool> used(theirs.size(), false);
    for (double t : ours) {
        if (t > until) break;
        ++result.ours;
        const auto it = std::lower_bound(theirs.begin(), theirs.end(), t - kPairingSeconds);
        size_t best = theirs.size();
        for (auto j = it; j != theirs.end() && *j <= t + kPairingSeconds; ++j) {
            const size_t index = size_t(j - theirs.begin());
            if (!used[index] && (best == theirs.size() || std::abs(*j - t) < std::abs(theirs[best] - t))) best = index;
        }
        if (best == theirs.size()) continue;
        used[best] = true;
        offsets.push_back(std::abs(theirs[best] - t));
    }
    for (double t : theirs) result.theirs += t <= until ? 1 : 0;
    result.paired = offsets.size();
    if (offsets.empty()) return result;
    std::sort(offsets.begin(), offsets.end());
    result.medianMs = offsets[offsets.size() / 2] * 1000;
    result.p95Ms = offsets[std::min(offsets.size() - 1, offsets.size() * 95 / 100)] * 1000;
    result.withinTick = double(std::count_if(offsets.begin(), offsets.end(), [&](double o) { return o <= tickSeconds; })) /
                        double(offsets.size());
    return result;
}

void row(const std::string& name, std::vector<uint8_t> bytes) {
    Pcm ours, theirs;
    Timing timing;
    if (!renderOurs(bytes, name, ours, timing) || !renderLibxmp(bytes, theirs)) {
        std::printf("%-18s could not be rendered\n", name.c_str());
        return;
    }
    const double oursSeconds = double(ours.size() / 2) / kRate;
    const double theirsSeconds = double(theirs.size() / 2) / kRate;
    const double rows = (oursSeconds - theirsSeconds) / timing.rowSeconds;
    const size_t common = std::min(ours.size(), theirs.size()) / 2;

    const std::vector<double> oursMono = mono(ours), theirsMono = mono(theirs);
    const std::vector<double> oursRise = onsetStrength(oursMono), theirsRise = onsetStrength(theirsMono);
    const OnsetAgreement o =
        compareOnsets(onsets(oursRise), onsets(theirsRise), double(common) / kRate, timing.tickSeconds);
    const LagAgreement lag = compareLags(oursRise, theirsRise, timing.tickSeconds);
    const double monoCorrelation = correlation(rmsEnvelope(oursMono, common), rmsEnvelope(theirsMono, common));
    double sideCorrelation[2];
    for (int s = 0; s < 2; ++s)
        sideCorrelation[s] = correlation(rmsEnvelope(side(ours, s), common), rmsEnvelope(side(theirs, s), common));
    const double level = levelDb(oursMono, common) - levelDb(theirsMono, common);

    std::printf("%-18s %7.2f %7.2f %+7.2f %+7.1f %-4s %5.1f | %5zu %5zu %5.0f%% %6.1f %6.1f %5.0f%% | %3zu/%-3zu %6.1f %6.1f "
                "%5.0f%% | %6.3f %6.3f %6.3f %+6.1f\n",
                name.c_str(), oursSeconds, theirsSeconds, oursSeconds - theirsSeconds, rows,
                std::abs(rows) <= 1.0 ? "yes" : "no", timing.tickSeconds * 1000, o.ours, o.theirs,
                o.ours > 0 ? 100.0 * double(o.paired) / double(o.ours) : 0.0, o.medianMs, o.p95Ms,
                100.0 * o.withinTick, lag.reliable, lag.windows, lag.medianMs, lag.worstMs, 100.0 * lag.withinTick,
                monoCorrelation, sideCorrelation[0], sideCorrelation[1], level);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (!paths.empty() && paths.front() == "-v") {
        verbose = true;
        paths.erase(paths.begin());
    }
    const bool corpus = paths.empty();
    if (corpus) paths = benchsongs::corpusSongs();
    std::printf("%-18s %7s %7s %7s %7s %-4s %5s | %5s %5s %6s %6s %6s %6s | %7s %6s %6s %6s | %6s %6s %6s %6s\n",
                "song", "vorn s", "xmp s", "diff s", "rows", "row?", "tick", "on.v", "on.x", "paired", "med ms",
                "p95 ms", "<tick", "windows", "med ms", "max ms", "<tick", "r mono", "r left", "r rght", "lvl dB");
    std::printf("%-18s %-46s | %-43s | %-28s | %s\n", "", "length (rows at the starting speed; tick in ms)",
                "onsets of ours paired with libxmp's (offsets)", "lag of the onset curves per 2 s",
                "50 ms RMS envelope correlation, level");
    if (corpus) row("(embedded song)", {songBytes().begin(), songBytes().end()});
    for (const std::string& path : paths) row(benchsongs::fileName(path), benchsongs::readBytes(path));
    return 0;
}
