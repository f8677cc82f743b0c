// clang-format off
#pragma once
// The keys of a SimPlayer record in a state frame, in the engine's order (every key but
// `stats`). FrameWriter writes the record from the struct with this list; a test checks it
// against the engine's own to_json, so that a key added there is not forgotten here.

#define VELKORA_FRAME_PLAYER_KEYS(X) \
    X(id) X(team) X(slot) X(human_controlled) X(role) X(mode) X(manual_until) X(manual_control) \
    X(advance_seen) X(status) X(pos) X(anchor) X(dest) X(path) X(vaults) X(face) X(speed) X(distance) \
    X(trip_distance) X(manual_route) X(travel_mode) X(pending_move) X(pending_move_pos) X(cover) \
    X(last_cover) X(crawl_cover) X(breakout_distance) X(breakout_running) X(opening_lane) X(opening_until) \
    X(report_arrival) X(report_arrival_used) X(alive) X(standing) X(height) X(stance) X(lift) X(jump_time) \
    X(jump_duration) X(jump_from) X(jump_to) X(jump_height) X(dive) X(slide) X(slide_side) X(slide_used) \
    X(endurance) X(recover) X(ammo) X(pods) X(reload) X(reload_total) X(reload_serial) X(reload_attempted) \
    X(reload_result) X(reload_rate) X(cooldown) X(flash) X(target) X(target_age) X(fire_order) X(fire_point) \
    X(fire_target) X(shooting_paused) X(move_fire) X(suppressed) X(pressure) X(aim_age) X(acquire) \
    X(was_visible) X(peek) X(peek_age) X(peek_target) X(snap) X(cover_pause) X(arrival_shots) X(reaction) \
    X(think) X(advance) X(lane_point) X(lane_center) X(lane_origin) X(lane_age) X(lane_height) X(tracked_target) \
    X(tracked_until) X(tracked_point) X(tracked_height) X(shot_group_until) X(shot_group_bias) X(shot_group_dir) \
    X(ammo_mode) X(ammo_burst) X(ammo_next_burst) X(ammo_last_alert) X(ammo_low_alert) X(support_id) \
    X(support_until) X(support_announced) X(speech_text) X(speech_until) X(speech_next) X(power_burst) \
    X(power_time) X(power_elapsed) X(power_next) X(power_active) X(power_hits) X(power_goal) X(shield) \
    X(power_armed) X(power_target) X(power_repath) X(dump_active) X(dump_returning) X(dump_manual_aim) \
    X(dump_fire_paused) X(dump_target) X(dump_cover) X(dump_aim_target) X(dump_time) X(dump_repath) \
    X(dump_goal) X(dump_aim_point) X(daily_dump_counted)

#define VELKORA_COUNT_KEY(k) +1
constexpr int VELKORA_FRAME_PLAYER_KEY_COUNT = 0 VELKORA_FRAME_PLAYER_KEYS(VELKORA_COUNT_KEY);
#undef VELKORA_COUNT_KEY
// clang-format on
