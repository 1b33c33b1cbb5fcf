// A small page script of the usual kind: builds a table and a summary from data and keeps them
// in step with a filter and clicks.
const projects = ["Web", "Aplicación", "Catálogo", "Soporte", "Infraestructura"];
const people = ["Ana", "Bruno", "Carla", "Diego", "Elena", "Fermín", "Gala", "Hugo"];
const verbs = ["Revisar", "Diseñar", "Probar", "Publicar", "Documentar", "Corregir", "Medir"];
const things = ["el formulario", "la portada", "los permisos", "el informe", "la búsqueda"];

// A fixed pseudo-random sequence, so every start builds the same page.
function sequence(seed) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

function makeTasks(count) {
  const next = sequence(42);
  const today = new Date(2026, 0, 15);
  const pick = (list) => list[Math.floor(next() * list.length)];
  return Array.from({ length: count }, (_, id) => {
    const due = new Date(today);
    due.setDate(today.getDate() + Math.floor(next() * 21) - 5);
    return {
      id,
      title: `${pick(verbs)} ${pick(things)}`,
      project: pick(projects),
      owner: pick(people),
      due,
      hours: Math.round(next() * 16 * 2) / 2,
      done: next() < 0.3,
    };
  });
}

const dateFormat = new Intl.DateTimeFormat("es-ES", { day: "numeric", month: "short" });
const hourFormat = new Intl.NumberFormat("es-ES", { maximumFractionDigits: 1 });

function stateOf(task, today) {
  if (task.done) return ["done", "Hecha"];
  if (task.due < today) return ["late", "Atrasada"];
  return ["", "Pendiente"];
}

function render(tasks, rows, today) {
  const fragment = document.createDocumentFragment();
  for (const task of tasks.sort((a, b) => a.due - b.due)) {
    const row = document.createElement("tr");
    row.dataset.id = task.id;
    row.dataset.text = `${task.title} ${task.project} ${task.owner}`.toLowerCase();
    const [kind, label] = stateOf(task, today);
    row.innerHTML =
      `<td>${task.title}</td><td>${task.project}</td><td>${task.owner}</td>` +
      `<td>${dateFormat.format(task.due)}</td><td class="num">${hourFormat.format(task.hours)}</td>` +
      `<td><span class="state ${kind}">${label}</span></td>`;
    fragment.append(row);
  }
  rows.replaceChildren(fragment);
}

function summarise(tasks, today) {
  const visible = tasks.filter((t) => !t.hidden);
  const open = visible.filter((t) => !t.done);
  const week = new Date(today);
  week.setDate(today.getDate() + 7);
  document.getElementById("open-count").textContent = open.length;
  document.getElementById("week-count").textContent = open.filter((t) => t.due <= week).length;
  document.getElementById("hours").textContent = hourFormat.format(
    open.reduce((sum, t) => sum + t.hours, 0),
  );
  const owners = [...new Set(open.map((t) => t.owner))].sort();
  document.getElementById("people").textContent = owners.length;
  document.getElementById("people-list").replaceChildren(
    ...owners.map((name) => Object.assign(document.createElement("li"), { textContent: name })),
  );
}

function start() {
  const today = new Date(2026, 0, 15);
  const tasks = makeTasks(40);
  const byId = new Map(tasks.map((task) => [String(task.id), task]));
  const rows = document.getElementById("rows");
  render(tasks, rows, today);
  summarise(tasks, today);

  document.getElementById("filter").addEventListener("input", (event) => {
    const text = event.target.value.trim().toLowerCase();
    for (const row of rows.children) {
      const hidden = text !== "" && !row.dataset.text.includes(text);
      row.classList.toggle("hidden", hidden);
      byId.get(row.dataset.id).hidden = hidden;
    }
    summarise(tasks, today);
  });

  rows.addEventListener("click", (event) => {
    const badge = event.target.closest(".state");
    if (!badge) return;
    const task = byId.get(badge.closest("tr").dataset.id);
    task.done = !task.done;
    const [kind, label] = stateOf(task, today);
    badge.className = `state ${kind}`;
    badge.textContent = label;
    summarise(tasks, today);
  });
}

start();
