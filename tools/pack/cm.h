/* The packer's coder: a context-mixing model driving a binary arithmetic
 * coder. One source for the compressor (C++, on the build machine) and the
 * decoder stubs (C, freestanding, on the target), so that both sides make the
 * very same predictions: integer arithmetic only, no library calls.
 *
 * Each model predicts the next bit from a context made of a chosen set of the
 * last eight bytes (a byte mask: bit j keeps the byte j+1 back) and the place
 * in a branch's 32-bit operand, hashed into its own table; lines of 16
 * counters, one line per context and half byte, so that the four bits of a
 * nibble share one cache line, the first holding a check of the context that
 * owns the line. A match model predicts the byte that followed the last
 * occurrence of the last four. Two logistic mixers weigh them all, each with
 * the sum of two weight sets (the first: chosen by the bits of the byte so
 * far, whether a match predicts and the place in an operand, and by the byte
 * before the last; the second: by the last byte and by the third last), and a
 * third mixes the two. Two adaptive stages refine the result, one in the
 * context of the last byte, one in that of the match, and are averaged. */
#ifndef VORN_PACK_CM_H
#define VORN_PACK_CM_H

#include <stdint.h>

#define CM_MAX_MODELS 12
#define CM_LINE_BITS 17 /* lines per model table: 2^17 × 64 bytes = 8 MiB */
/* Counters adapt as 1/(n + 1.1) until n reaches this, then stay that fast:
 * parts of a program differ, and a slower counter keeps old statistics. */
#define CM_COUNT_LIMIT 3
/* How often a match of some length is right changes little: its counters
 * slow down further. */
#define CM_MATCH_COUNT_LIMIT 30
/* Mixer learning: weights (2.14) move by input × error × this >> 16; the
 * final mixer's (16.16) by its input × error >> CM_FINAL_SHIFT. */
#define CM_MIXER_RATE 4
#define CM_FINAL_SHIFT 12
/* Errors this small (of 4096) leave a mixer's weights alone: a few bytes of
 * stream for far fewer updates where the model is sure. */
#define CM_SKIP 64
#define CM_APM_RATE 6 /* the adaptive stages' rate, a shift */
#define CM_INPUTS (CM_MAX_MODELS + 2)
#define CM_MIXERS 2
/* Weight sets: 5 × 512 by the bits so far, the match and the operand place,
 * then 256 each by the byte before the last, the last and the third last. */
#define CM_ROWS (5 * 512 + 3 * 256)
#define CM_MATCH_BITS 18
#define CM_MATCH_MIN 4 /* bytes hashed to find an earlier occurrence */
#define CM_APMS 2
#define CM_APM_CONTEXTS (256 * 256)
/* Counters hold a probability of 22 bits over a count of 10, stored with its
 * top bit flipped so that a fresh (zero) counter says one half. */
#define CM_HALF 0x80000000u

typedef struct {
    uint32_t counters[CM_MAX_MODELS][(1u << CM_LINE_BITS) * 16];
    int32_t weights[CM_ROWS][CM_INPUTS];
    int32_t final[CM_MIXERS];
    /* The adaptive stage's points, 16 bits, kept as their difference from
     * the curve (mod 2^16) so that fresh zero pages start on it untouched. */
    uint16_t apm[CM_APMS][CM_APM_CONTEXTS][33];
    uint16_t apm_curve[33];
    uint32_t match_positions[1u << CM_MATCH_BITS];
    uint32_t match_counters[64];
    int16_t stretch[4096];
    int16_t squash[4095]; /* cm_squash(x) at x + 2047 */
    uint32_t reciprocal[CM_MATCH_COUNT_LIMIT + 1];
} CmTables;

/* Scalars first: the decoder stub reaches them in short instructions. */
typedef struct {
    CmTables *t;
    uint8_t *out; /* the bytes so far */
    const uint8_t *masks;
    int models;
    uint64_t history; /* the last 8 bytes, the last one lowest */
    uint32_t partial; /* bits of the current byte behind a leading 1 */
    uint32_t nibble;  /* bits of the current nibble behind a leading 1 */
    uint32_t pos;
    uint32_t operand;             /* bytes left of a 32-bit branch operand */
    uint32_t match, match_length; /* where the current context occurred before,
                                     how long it agrees */
    uint32_t *match_counter;
    uint32_t pr; /* probability of a 1, 12 bits */
    int32_t mixed, apm_point, apm_weight, apm_index[CM_APMS];
    int32_t row[2 * CM_MIXERS], mixer_out[CM_MIXERS]; /* each mixer's weight sets */
    int32_t inputs[CM_INPUTS];
    uint32_t hashes[CM_MAX_MODELS];
    uint32_t *slot[CM_MAX_MODELS];
    uint64_t keep[CM_MAX_MODELS]; /* the masks as bytes of ones */
} CmModel;

/* The logistic curve 4096 / (1 + e^(-x/2)) at x = -16..16. */
static const uint16_t cm_curve[33] = {1,    2,    4,    6,    10,   17,   27,   45,   74,   120,  194,
                                      311,  488,  747,  1102, 1546, 2048, 2550, 2994, 3349, 3608, 3785,
                                      3902, 3976, 4022, 4051, 4069, 4079, 4086, 4090, 4092, 4094, 4095};

static int32_t cm_clamp(int32_t x) { return x > 2047 ? 2047 : x < -2047 ? -2047 : x; }

/* 4096 / (1 + e^(-x/256)) for x in -2047..2047 (stretched units), from the
 * curve by linear interpolation. */
static int cm_squash(int x) {
    x = cm_clamp(x);
    int w = x & 127;
    int i = (x >> 7) + 16;
    return (cm_curve[i] * (128 - w) + cm_curve[i + 1] * w + 64) >> 7;
}

static uint32_t cm_hash(uint32_t lo, uint32_t hi, uint32_t salt) {
    uint32_t h = lo * 0x9E3779B1u ^ hi * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    return h ^ h >> 15;
}

/* The tables must be zeroed (fresh pages) before this. */
static void cm_init(CmModel *m, CmTables *t, const uint8_t *masks, int models, uint8_t *out) {
    m->t = t;
    m->out = out;
    m->pos = m->match = m->match_length = m->operand = 0;
    m->match_counter = 0;
    m->masks = masks;
    m->models = models;
    m->history = 0;
    m->partial = m->nibble = 1;
    for (int i = 0; i < models; i++) {
        uint64_t keep = 0;
        for (int j = 8; j--;) keep = keep << 8 | (uint8_t)-(masks[i] >> j & 1);
        m->keep[i] = keep;
    }
    int pi = 0;
    for (int x = -2047; x <= 2047; x++) {
        int p = t->squash[x + 2047] = (int16_t)cm_squash(x);
        while (pi <= p) t->stretch[pi++] = (int16_t)x;
    }
    while (pi < 4096) t->stretch[pi++] = 2047;
    for (uint32_t n = 0; n <= CM_MATCH_COUNT_LIMIT; n++) t->reciprocal[n] = 655360u / (10 * n + 11);
    for (int c = 0; c < CM_ROWS; c++)
        for (int i = 0; i < CM_INPUTS; i++) t->weights[c][i] = (1 << 14) / 16;
    for (int i = 0; i < CM_MIXERS; i++) t->final[i] = (1 << 16) / CM_MIXERS;
    for (int j = 0; j < 33; j++) t->apm_curve[j] = (uint16_t)(cm_squash((j - 16) * 128) * 16);
}

static void cm_byte_contexts(CmModel *m) {
    for (int i = 0; i < m->models; i++) {
        /* Each place in a branch's operand has contexts of its own: those
         * bytes (made absolute for calls and jumps) follow other rules than
         * the opcodes around them. */
        uint64_t kept = m->history & m->keep[i];
        m->hashes[i] = cm_hash((uint32_t)kept, (uint32_t)(kept >> 32),
                               (uint32_t)i + m->masks[i] * 16u + m->operand * 4096);
    }
}

static void cm_lines(CmModel *m) {
    uint32_t check[CM_MAX_MODELS];
    for (int i = 0; i < m->models; i++) {
        uint32_t h = m->hashes[i];
        if (m->partial > 15) h = cm_hash(h, m->partial, 7);
        m->slot[i] = m->t->counters[i] + ((h >> (32 - CM_LINE_BITS)) << 4);
        check[i] = (h & 0xFFFF) | 0x10000;
        /* The lines are far apart: ask for all of them before the first is read. */
        __builtin_prefetch(m->slot[i]);
    }
    /* A line whose check differs belonged to another context: start it
     * afresh rather than from that one's statistics. */
    for (int i = 0; i < m->models; i++) {
        uint32_t *s = m->slot[i];
        if (s[0] != check[i]) {
            for (int j = 0; j < 16; j++) s[j] = 0;
            s[0] = check[i];
        }
    }
}

static void cm_predict(CmModel *m) {
    CmTables *t = m->t;
    /* The match: the next bit of the byte that followed the same context
     * before, trusted as far as matches of its length have been right. */
    int32_t expect = 0;
    m->match_counter = 0;
    if (m->match_length) {
        uint32_t predicted = m->out[m->match] | 256u;
        int done = 31 - __builtin_clz(m->partial); /* bits of the byte so far */
        if ((predicted >> (8 - done)) == m->partial) {
            uint32_t bit = predicted >> (7 - done) & 1;
            uint32_t length = m->match_length > 31 ? 31 : m->match_length;
            m->match_counter = &t->match_counters[length * 2 + bit];
            expect = t->stretch[(*m->match_counter ^ CM_HALF) >> 20];
        }
    }
    /* The adaptive stage's rows for either next bit lie side by side, far
     * from this one: ask for the middle of each while this bit is worked
     * out (one line each is enough to hide most of the wait). */
    uint32_t last = (uint32_t)m->history;
    const uint16_t *next = t->apm[0][(last & 0xFF) << 8 | (m->partial << 1 & 0xFF)];
    __builtin_prefetch(next + 16);
    __builtin_prefetch(next + 49);
    int n = m->models;
    for (int i = 0; i < n; i++) m->inputs[i] = t->stretch[(m->slot[i][m->nibble] ^ CM_HALF) >> 20];
    m->inputs[n] = expect;
    m->inputs[n + 1] = 256;
    m->row[0] = (int32_t)(m->partial | (m->match_counter ? 256 : 0) | m->operand * 512);
    m->row[1] = (int32_t)(5 * 512 + (last >> 8 & 0xFF));
    m->row[2] = (int32_t)(5 * 512 + 256 + (last & 0xFF));
    m->row[3] = (int32_t)(5 * 512 + 512 + (last >> 16 & 0xFF));
    /* Sums wrap in 32 bits alike on every target (they never come near). */
    uint32_t total = 0;
    for (int k = 0; k < CM_MIXERS; k++) {
        const int32_t *w = t->weights[m->row[2 * k]], *v = t->weights[m->row[2 * k + 1]];
        uint32_t dot = 0;
        for (int i = 0; i <= n + 1; i++) dot += (uint32_t)m->inputs[i] * (uint32_t)(w[i] + v[i]);
        m->mixer_out[k] = cm_clamp((int32_t)dot >> 14);
        total += (uint32_t)m->mixer_out[k] * (uint32_t)t->final[k];
    }
    int32_t mixed = m->mixed = cm_clamp((int32_t)total >> 16);
    /* The adaptive stage: interpolate between the two nearest of 33 points. */
    int32_t pos = (mixed + 2048) * 32;
    int index = pos >> 12;
    m->apm_weight = pos & 4095;
    m->apm_point = index;
    uint32_t apm_context[CM_APMS] = {
        (last & 0xFF) << 8 | m->partial,
        (uint32_t)(m->match_counter ? m->match_counter - t->match_counters + 1 : 0) << 8 | m->partial};
    uint32_t refined = 0;
    for (int k = 0; k < CM_APMS; k++) {
        m->apm_index[k] = (int32_t)(apm_context[k] * 33 + index);
        const uint16_t *a = &t->apm[k][0][0] + m->apm_index[k], *curve = t->apm_curve + index;
        uint32_t low = (uint16_t)(a[0] + curve[0]), high = (uint16_t)(a[1] + curve[1]);
        refined += (low * (uint32_t)(4096 - m->apm_weight) + high * (uint32_t)m->apm_weight) >> 16;
    }
    uint32_t pr = refined / CM_APMS;
    if (pr < 1) pr = 1;
    if (pr > 4095) pr = 4095;
    m->pr = pr;
}

static void cm_count(const CmTables *t, uint32_t *c, int bit, uint32_t limit) {
    uint32_t count = *c & 1023, pr = (*c ^ CM_HALF) >> 10;
    int32_t target = bit ? (1 << 22) - 1 : 0;
    pr += (uint32_t)((int64_t)(target - (int32_t)pr) * t->reciprocal[count] >> 16);
    if (count < limit) count++;
    *c = (pr << 10 | count) ^ CM_HALF;
}

static void cm_find_match(CmModel *m) {
    uint32_t h = cm_hash((uint32_t)m->history, 0, 1) >> (32 - CM_MATCH_BITS);
    if (m->match_length) {
        m->match++;
        m->match_length++;
    } else if (m->pos >= CM_MATCH_MIN) {
        m->match = m->t->match_positions[h];
        while (m->match && m->match_length < 32 && m->match_length < m->match &&
               m->out[m->match - 1 - m->match_length] == m->out[m->pos - 1 - m->match_length])
            m->match_length++;
    }
    m->t->match_positions[h] = m->pos;
}

static void cm_update(CmModel *m, int bit) {
    CmTables *t = m->t;
    int n = m->models;
    int32_t err = (bit << 12) - t->squash[m->mixed + 2047];
    for (int k = 0; k < CM_MIXERS; k++) {
        t->final[k] += (m->mixer_out[k] * err + (1 << (CM_FINAL_SHIFT - 1))) >> CM_FINAL_SHIFT;
        int32_t *w = t->weights[m->row[2 * k]], *v = t->weights[m->row[2 * k + 1]];
        int32_t e = (bit << 12) - t->squash[m->mixer_out[k] + 2047];
        if (e > CM_SKIP || e < -CM_SKIP)
            for (int i = 0; i <= n + 1; i++) {
                int32_t step = (m->inputs[i] * e * CM_MIXER_RATE + (1 << 15)) >> 16;
                w[i] += step;
                v[i] += step;
            }
    }
    for (int i = 0; i < n; i++) cm_count(t, &m->slot[i][m->nibble], bit, CM_COUNT_LIMIT);
    if (m->match_counter)
        cm_count(t, m->match_counter, bit, CM_MATCH_COUNT_LIMIT);
    else
        m->match_length = 0;
    int nearer = m->apm_weight >= 2048;
    for (int k = 0; k < CM_APMS; k++) {
        uint16_t *a = &t->apm[k][0][0] + m->apm_index[k] + nearer;
        int value = (uint16_t)(*a + t->apm_curve[m->apm_point + nearer]);
        *a += (uint16_t)((((bit ? 65535 : 0) - value) >> CM_APM_RATE));
    }

    m->partial = m->partial << 1 | (uint32_t)bit;
    m->nibble = m->nibble << 1 | (uint32_t)bit;
    if (m->partial >= 256) {
        m->history = m->history << 8 | (m->partial & 0xFF);
        m->out[m->pos++] = (uint8_t)m->history;
        /* call, jmp (E8, E9) and the conditional jumps (0F 80..8F), rel32 */
        if (m->operand)
            m->operand--;
        else if (((uint32_t)m->history & 0xFE) == 0xE8 || ((uint32_t)m->history & 0xFFF0) == 0x0F80)
            m->operand = 4;
        m->partial = m->nibble = 1;
        cm_find_match(m);
        cm_byte_contexts(m);
        cm_lines(m);
    } else if (m->nibble >= 16) {
        m->nibble = 1;
        cm_lines(m);
    }
}

/* Carry-less binary arithmetic coding of 12-bit probabilities over a 32-bit
 * range; the decoder reads zeros past the end of its input. */
typedef struct {
    uint32_t low, high, code;
    const uint8_t *in, *end;
} CmDecoder;

static uint32_t cm_split(uint32_t low, uint32_t high, uint32_t pr) {
    return low + (uint32_t)(((uint64_t)(high - low) * pr) >> 12);
}

static int cm_decode_bit(CmDecoder *d, uint32_t pr) {
    uint32_t mid = cm_split(d->low, d->high, pr);
    int bit = d->code <= mid;
    if (bit)
        d->high = mid;
    else
        d->low = mid + 1;
    while (((d->low ^ d->high) & 0xFF000000u) == 0) {
        d->low <<= 8;
        d->high = d->high << 8 | 255;
        d->code = d->code << 8 | (d->in < d->end ? *d->in++ : 0);
    }
    return bit;
}

/* Decodes `size` bytes into `out`, undoing nothing else. */
static void cm_decode(CmTables *t, const uint8_t *masks, int models, const uint8_t *in, const uint8_t *end,
                      uint8_t *out, uint32_t size) {
    CmModel m;
    CmDecoder d;
    cm_init(&m, t, masks, models, out);
    cm_byte_contexts(&m);
    cm_lines(&m);
    d.low = 0;
    d.high = 0xFFFFFFFFu;
    d.code = 0;
    d.in = in;
    d.end = end;
    for (int i = 0; i < 4; i++) d.code = d.code << 8 | (d.in < d.end ? *d.in++ : 0);
    for (uint32_t i = 0; i < size; i++) {
        for (int b = 0; b < 8; b++) {
            cm_predict(&m);
            cm_update(&m, cm_decode_bit(&d, m.pr));
        }
    }
}

/* Relative call and jump targets (E8/E9 rel32) made absolute before coding,
 * so that calls to one function repeat; `sign` is +1 to encode, -1 to
 * decode. The field after an opcode is skipped either way, so both directions
 * see the same opcodes. */
static void cm_branches(uint8_t *data, uint32_t size, int sign) {
    for (uint32_t i = 0; i + 5 <= size; i++) {
        if ((data[i] & 0xFE) != 0xE8) continue;
        uint8_t *f = data + i + 1;
        uint32_t v = (uint32_t)f[0] | (uint32_t)f[1] << 8 | (uint32_t)f[2] << 16 | (uint32_t)f[3] << 24;
        v += sign > 0 ? i + 5 : 0u - (i + 5);
        f[0] = (uint8_t)v;
        f[1] = (uint8_t)(v >> 8);
        f[2] = (uint8_t)(v >> 16);
        f[3] = (uint8_t)(v >> 24);
        i += 4;
    }
}

#endif
