/*
 * Reads and writes savings goals with one SQL statement per call on the caller's connection,
 * handing any statement error back unchanged.
 */
#include "finance/goals.h"

namespace morvane::finance {

Goal goal_from_row(store::Row& r) {
  // Positions follow the SELECT in get_all_goals and the member order of Goal, which is filled by
  // aggregate initialisation; moving a column or a member shifts every later field.
  return Goal{r.i64(0),     r.text(1),     r.f64(2),      r.f64(3),
              r.text(4),    r.opt_text(5), r.opt_text(6), r.opt_text(7).value_or(default_goal_type()),
              r.opt_text(8)};
}

Result<std::vector<Goal>> get_all_goals(store::Connection& conn) {
  return conn.query<Goal>(
      "SELECT id,name,target,current,deadline,category,skip_months,goal_type,milestones FROM goals ORDER BY id ASC", {},
      goal_from_row);
}

Result<Goal> add_goal(store::Connection& conn, Goal goal) {
  auto inserted = conn.execute(
      "INSERT INTO goals (name,target,current,deadline,category,skip_months,goal_type,milestones) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8)",
      {goal.name, goal.target, goal.current, goal.deadline, goal.category, goal.skip_months, goal.goal_type,
       goal.milestones});
  if (!inserted.ok()) return inserted.error();
  // Read straight after the insert on the same connection, before any other insert there can
  // replace the last row id.
  goal.id = conn.last_insert_rowid();
  return goal;
}

Result<Goal> update_goal(store::Connection& conn, Goal goal) {
  auto changed = conn.execute(
      "UPDATE goals SET name=?1, target=?2, current=?3, deadline=?4, category=?5, skip_months=?6, goal_type=?7, "
      "milestones=?8 WHERE id=?9",
      {goal.name, goal.target, goal.current, goal.deadline, goal.category, goal.skip_months, goal.goal_type,
       goal.milestones, goal.id});
  if (!changed.ok()) return changed.error();
  return goal;
}

Result<void> delete_goal(store::Connection& conn, int64_t id) {
  // Deleting an id that has no row still succeeds.
  auto deleted = conn.execute("DELETE FROM goals WHERE id=?1", {id});
  if (!deleted.ok()) return deleted.error();
  return success();
}

}  // namespace morvane::finance
