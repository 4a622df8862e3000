// Drives the desktop program's browser view in Debian's chromium through what the dashboard tells of the protection
// state, against the real service. Two roads, each on a service of its own:
//
//   standing  the desktop runs as a user who is no administrator: the dashboard's four protections' Turn off are
//             disabled, each saying who may, and so are the real-time protection page's two Turn offs (real-time
//             protection and active virus control); real-time protection's advanced settings offer only the ways this
//             user may take, each refused one with its line, and only the actions that take a detection away; e-mail
//             protection offers no level below the one in force; web protection's page offers parental control, off,
//             to be turned on, its advanced settings no part's way off, each with its line, and the web malware
//             scanner's options only the ways this user may take, each refused one with its line; network
//             protection's page does not offer turning it off, nor its advanced settings any switch's way off, each
//             with its line, nor the default action (every user's); the scan page's automated scan, off, may be
//             turned on, and its schedule then offers only what scans more, with its line, the full scan chosen
//             leaving it no other type; the definitions page's automatic update, on, offers neither its way off nor
//             a longer interval, under its one line; then every
//             control on every page is acted on once, and none is refused, by the page or by the service (asked of
//             the test, "refusals"); the tray of that user offers no switch way the service would refuse
//             ("nobody-tray"); real-time protection stays on.
//   headline  "protected" while nothing needs the user (the test ran a quick scan of a clean folder first); after the
//             quick scan of the sample folder the test runs for this user, the threats it found waiting, with the
//             button that leads to them; their clean from the summary, and "protected" again.
//
//   pages     the notification center's postponed row saying it is postponed; the PIN set up from application
//             management, its summary naming the address and that a PIN is set, never the PIN; "Check for updates"
//             on the definitions page showing its progress, then how the check ended.
//   large-report  the last quick scan's report holds 10,000 files not judged with long paths, more than one reply
//             may carry: "protected" on the dashboard within 2 s of its start and on the tray (asked of the test)
//             within 2 s of its icon, the report's details counting the files and paging to the last of them, and
//             Stop during a scan of a folder the test names telling "Stopping…" within a second.
//
//   node truth-road.mjs <address file> <standing|headline|pages|large-report> <request folder> <screenshot folder>
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one line
// naming the step that failed, 2 for a wrong command line.

import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { StepFailure, launchBrowser, masked, readAddress, requestOfTheTest, roadPage, timeFromClick, timed,
         until } from './view.mjs';

const roads = ['standing', 'headline', 'pages', 'large-report'];
const [target, road, requests, screenshots] = process.argv.slice(2);
if (!roads.includes(road) || !target || !requests || !screenshots) {
    console.error(`usage: node truth-road.mjs <address file> <${roads.join('|')}> <request folder> <screenshot folder>`);
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser(`${road} road`);
const { page, problems, win, at } = await roadPage(browser);
const visible = (selector) => at(selector).isVisible();
const text = async (selector) => (await at(selector).textContent()).trim();

async function snap(name) {
    shot += 1;
    await page.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}
const featureSuffixes = ['on', 'off', 'not-installed', 'not-initialized', 'enabled', 'disabled'];
async function face(prefix) {
    const seen = [];
    for (const suffix of featureSuffixes) if (await visible(`${prefix}-${suffix}`)) seen.push(suffix);
    return seen.join(' ');
}
async function showsSwitch(prefix, wanted) {
    await until(`${prefix} does not show "${wanted}"`, async () => (await face(prefix)) === wanted,
                async () => `it shows "${await face(prefix)}"`);
}
async function dashboard(what) {
    await at('#features-show-home').click();
    await shown('#home-protection-headline', what);
}
async function headlineIs(wanted) {
    await until(`the headline does not read "${wanted}"`, async () => (await text('#home-protection-headline')) === wanted,
                async () => `it reads "${await text('#home-protection-headline')}"`);
}

const home = '#home-real-time-protection';
const protectedHeadline = 'Your computer is protected';
const threatsHeadline = 'Threats found by your last scan wait to be cleaned';

// The controls a user could act on now in the desktop's window, each with a key that names it on its page (its own id,
// or the nearest id above it and its place below that), leaving out the window's own Close and Minimize, which end
// the road, and the feature tabs, which the walk takes as its starting points.
function usableControls() {
    return page.evaluate(() => {
        const window = document.getElementById('corvane-window');
        const skipped = new Set(['application-close', 'application-minimize']);
        const drawn = (element) => element.getClientRects().length > 0 &&
                                   getComputedStyle(element).visibility !== 'hidden';
        const found = [];
        for (const element of window.querySelectorAll(
                 'button, a, select, input[type=checkbox], input[type=radio], li[role=menuitem], li[id$="-menu-fix"], ' +
                 'li[id*="-menu-"]')) {
            if (!drawn(element) || element.closest('[disabled]') || element.closest('[hidden]')) continue;
            if (skipped.has(element.id) || (element.id || '').startsWith('features-show-')) continue;
            let key = element.id;
            if (!key) {
                const holder = element.parentElement.closest('[id]');
                const all = Array.from(holder.querySelectorAll(element.tagName));
                key = `${holder.id} ${element.tagName.toLowerCase()}[${all.indexOf(element)}]`;
            }
            // A page's path back up (its breadcrumbs) leads to pages walked already: taken only to go on from there.
            found.push({ key, tag: element.tagName.toLowerCase(), text: (element.textContent || '').trim().slice(0, 60),
                         back: Boolean(element.closest('.page-path')) });
        }
        return found;
    });
}
// The control of that key, marked so that a locator finds it, or null when it is no longer there.
async function markControl(key) {
    const marked = await page.evaluate((key) => {
        for (const old of document.querySelectorAll('[data-walk]')) old.removeAttribute('data-walk');
        const window = document.getElementById('corvane-window');
        let element = document.getElementById(key);
        if (!element) {
            const match = /^(\S+) (\w+)\[(\d+)\]$/.exec(key);
            const holder = match && document.getElementById(match[1]);
            element = holder ? holder.querySelectorAll(match[2])[Number(match[3])] : null;
        }
        if (!element || !window.contains(element)) return false;
        element.setAttribute('data-walk', '1');
        return true;
    }, key);
    return marked ? at('[data-walk="1"]') : null;
}

// What the message box tells, when it shows.
async function messageShown() {
    if (!(await visible('#message-box-text'))) return null;
    return { title: await text('#message-box-title'), words: await text('#message-box-text') };
}

// Every control a user who is no administrator meets on every page, acted on once (a list's entry chosen, a box
// ticked, a question answered yes, a folder named in the folder dialog): none may be refused, by the page before it
// asks the service (which says only an administrator may) or by the service; what only an administrator may do is
// to be disabled, with who may beside it. Each feature tab is a starting point; from it every control shown is taken,
// and what it shows is walked in its turn; a light box left open whose controls were all taken is closed with
// Escape. The controls acted on and the refusals met are counted and printed.
// The folder the walk names in the folder dialog: one of its own, with a test file in it, under the run's own
// temporary folder. A shared folder (/tmp) holds other tests' test files, which come and go while the walk's scan
// and its choices for them run, so what the service may let this user choose for them changed from run to run.
function walkFolder() {
    const folder = mkdtempSync(join(tmpdir(), 'walk-'));
    chmodSync(folder, 0o755);
    writeFileSync(join(folder, 'test-file.com'), 'X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-' + 'ANTIVIRUS-TEST-FILE!$H+H*',
                  { mode: 0o644 });
    return folder;
}

async function walkEveryControl() {
    const named = walkFolder();
    const done = new Set();
    const refusals = [];
    let acted = 0;
    const tabs = await page.evaluate(() => Array.from(document.querySelectorAll('#corvane-window [id^="features-show-"]'))
        .filter((tab) => tab.getClientRects().length > 0).map((tab) => tab.id));
    const closeWhatIsOpen = async (after) => {
        for (let round = 0; round < 5; round += 1) {
            const told = await messageShown();
            if (told) {
                if (/administrator/i.test(told.words)) refusals.push(`${after}: "${told.words}"`);
                // A question is answered yes, so what it guards is sent; a message is closed.
                const yes = at('#message-box-right');
                const button = (await yes.isVisible()) ? yes
                             : (await visible('#message-box-middle')) ? at('#message-box-middle') : at('#message-box-left');
                await button.click({ timeout: 5_000 }).catch(() => {});
                await page.waitForTimeout(150);
                continue;
            }
            if (await page.locator('#corvane-dialog').isVisible()) {
                await page.locator('#corvane-dialog-path').fill(named);
                await page.locator('#corvane-dialog-ok').click({ timeout: 5_000 }).catch(() => {});
                await page.waitForTimeout(150);
                continue;
            }
            break;
        }
        for (const other of page.context().pages()) if (other !== page) await other.close();
    };
    const actedBy = {};
    // Two passes: a control hidden or disabled in the first (a scan's page while none ran) may be offered later.
    for (let pass = 0; pass < 2; pass += 1) {
        for (const tab of tabs) {
            actedBy[tab] ??= [];
            step = `the walk from ${tab}`;
            await at(`#${tab}`).click();
            await page.waitForTimeout(200);
            const backTaken = new Set();
            for (let escapes = 0; escapes < 3;) {
                // A scan or a clean the walk started (Scan now, a scan type's start) is stopped once its Stop was
                // taken: it would hold the scanner, and its page the scan tab, for the rest of the walk.
                for (const [stop, running] of [['#scan-scanning-stop-scan', '#scan-scanning'],
                                               ['#scan-cleaning-stop-clean', '#scan-cleaning']]) {
                    if (!done.has(stop.slice(1)) || !(await visible(running))) continue;
                    if ((await visible(stop)) && !(await at(stop).isDisabled()))
                        await at(stop).click({ timeout: 5_000 }).catch(() => {});
                    await at(running).waitFor({ state: 'hidden', timeout: 60_000 }).catch(() => {});
                }
                const usable = await usableControls();
                let control = usable.find((seen) => !seen.back && !done.has(seen.key));
                if (!control) {
                    // Up a page's path, to what is left there; each way up once a tab.
                    control = usable.find((seen) => seen.back && !backTaken.has(seen.key));
                    if (control) backTaken.add(control.key);
                }
                if (!control) {
                    // A light box whose every control was taken: closed, and what is behind it walked on.
                    if (!(await visible('#light-box'))) {
                        if (pass === 0) await snap(`walked-from-${tab}`);
                        break;
                    }
                    await page.keyboard.press('Escape');
                    await page.waitForTimeout(200);
                    escapes += 1;
                    continue;
                }
                const located = await markControl(control.key);
                if (!control.back) done.add(control.key);
                if (!located) continue;
                step = `the walk from ${tab}: ${control.key} ("${control.text}")`;
                if (!control.back) {
                    acted += 1;
                    actedBy[tab].push(control.key);
                }
                if (control.tag === 'select') {
                    // Only an entry the page offers: a refused entry is disabled, and which entry comes first past
                    // the one in force depends on the row (a detection's own default action).
                    const values = await located.evaluate((select) =>
                        Array.from(select.options).filter((option) => !option.disabled).map((option) => option.value));
                    const current = await located.inputValue().catch(() => '');
                    const other = values.find((value) => value !== current);
                    if (other !== undefined) await located.selectOption(other, { timeout: 5_000 }).catch(() => {});
                } else {
                    await located.click({ timeout: 5_000 }).catch(() => {});
                }
                await page.waitForTimeout(250);
                await closeWhatIsOpen(`${control.key} ("${control.text}")`);
            }
        }
    }
    for (const [tab, keys] of Object.entries(actedBy))
        console.log(`truth road, standing: from ${tab}: ${keys.join(' ')}`);
    console.log(`truth road, standing: ${acted} controls acted on, ${done.size} seen, ${refusals.length} refused`);
    return refusals;
}

// Real-time protection's page and its advanced settings as this user meets them, the service's first values in
// force: both switches of the page are on, and only an administrator may turn either off, its line saying so. Of a
// scan that is on only the way off is refused, with who may on its line (network files); smart scan is an
// administrator's either way; deep scan, off, may be turned on; of the actions on a detection only those that take
// the file away are offered, the list saying who may choose the others.
async function realTimeAdvancedSettings() {
    const advanced = '#real-time-protection-advanced-settings';
    await at('#features-show-real-time').click();
    await shown('#real-time-protection', 'the real-time protection page');
    step = 'the real-time protection page: its switch';
    await switchStanding('#real-time-protection-real-time-protection', 'on enabled', 'enabled',
                         'turn off real-time protection');
    step = 'the real-time protection page: active virus control';
    await switchStanding('#real-time-protection-active-virus-control', 'on enabled', 'enabled',
                         'turn off active virus control');
    await until('the advanced settings link is not usable', async () => await at(advanced).isEnabled());
    await snap('real-time-protection-standing');
    await at(advanced).click();
    await shown(`${advanced}-smart-scan`, 'the real-time advanced settings');
    const line = (setting) => `${advanced}-${setting}-administrator-only`;
    const refusedWays = [
        ['scan-network-files', 'on enabled', 'enabled', 'stop scanning files on the network'],
        ['smart-scan', 'on enabled', 'enabled', 'turn off smart scan on access'],
        ['deep-scan', 'off disabled', 'disabled', null],
    ];
    for (const [setting, wanted, way, words] of refusedWays) {
        step = `the real-time advanced settings: ${setting}`;
        await showsSwitch(`${advanced}-${setting}`, wanted);
        const refused = await at(`${advanced}-${setting}-${way}`).isDisabled();
        if (refused !== Boolean(words))
            throw new StepFailure(`its ${way === 'enabled' ? 'Turn off' : 'Turn on'} is ${refused ? 'refused' : 'offered'}`);
        if (!words) {
            if (await visible(line(setting))) throw new StepFailure(`its line shows "${await text(line(setting))}"`);
            continue;
        }
        const said = `Only an administrator of this computer can ${words}.`;
        await until(`its line does not say "${said}"`, async () => (await visible(line(setting))) &&
                        (await text(line(setting))) === said, async () => `it reads "${await text(line(setting))}"`);
    }
    step = 'the real-time advanced settings: the actions offered';
    const offered = await at(`${advanced}-action`).evaluate((list) =>
        Array.from(list.options).filter((option) => !option.disabled).map((option) => option.value).join(' '));
    if (offered !== '5 7') throw new StepFailure(`the actions offered are "${offered}", not deletion and the quarantine`);
    const actionLine = 'Only an administrator of this computer can choose an action that leaves a detected file where it is.';
    if ((await text(`${advanced}-action-administrator-only`)) !== actionLine)
        throw new StepFailure(`the action list's line reads "${await text(`${advanced}-action-administrator-only`)}"`);
    await snap('real-time-advanced-settings-standing');
}

// A switch of a settings page as this user meets it: showing `wanted`, the button of `way` refused with the line
// saying `words` who may, or offered with no line (`words` null).
async function switchStanding(prefix, wanted, way, words) {
    await showsSwitch(prefix, wanted);
    const line = `${prefix}-administrator-only`;
    const refused = await at(`${prefix}-${way}`).isDisabled();
    if (refused !== Boolean(words))
        throw new StepFailure(`its ${way === 'enabled' ? 'Turn off' : 'Turn on'} is ${refused ? 'refused' : 'offered'}`);
    if (!words) {
        if (await visible(line)) throw new StepFailure(`its line shows "${await text(line)}"`);
        return;
    }
    const said = `Only an administrator of this computer can ${words}.`;
    await until(`its line does not say "${said}"`, async () => (await visible(line)) && (await text(line)) === said,
                async () => `it reads "${await text(line)}"`);
}

// E-mail protection's anti-spam level, web protection's parts and the web malware scanner's options as this user
// meets them, the service's first values in force: of the levels only Medium and High are offered, the list saying
// who may lower it; parental control, off, may be turned on; anti-phishing, the scanner and the malicious addresses,
// on, may not be turned off, each line saying so; of the scanner's options, on, only the way off is refused (packed
// programs), smart scan is an administrator's either way, and archives and deep scan, off, may be turned on.
async function mailAndWebScannerSettings() {
    await at('#features-show-email-protection').click();
    await shown('#email-protection', 'the e-mail protection page');
    const level = '#email-protection-protection-level-select';
    step = 'the anti-spam level offered';
    await until('the level list is not usable', async () => await at(level).isEnabled());
    const levels = () => at(level).evaluate((list) =>
        Array.from(list.options).filter((option) => !option.disabled).map((option) => option.value).join(' '));
    await until('the levels offered are not Medium and High', async () => (await levels()) === '1 2',
                async () => `they are "${await levels()}"`);
    const levelLine = 'Only an administrator of this computer can lower the anti-spam level.';
    if ((await text(`${level}-administrator-only`)) !== levelLine)
        throw new StepFailure(`the level list's line reads "${await text(`${level}-administrator-only`)}"`);
    step = 'the e-mail protection switch';
    await showsSwitch('#email-protection', 'on enabled');
    if (!(await at('#email-protection-enabled').isDisabled())) throw new StepFailure('its Turn off is offered');
    const switchLine = 'Only an administrator of this computer can turn off e-mail protection.';
    await until(`its line does not say "${switchLine}"`, async () => (await visible('#email-protection-administrator-only')) &&
                    (await text('#email-protection-administrator-only')) === switchLine,
                async () => `it reads "${await text('#email-protection-administrator-only')}"`);
    await snap('email-protection-standing');

    await at('#features-show-web-protection').click();
    await shown('#web-protection', 'the web protection page');
    step = 'the parental control switch';
    await switchStanding('#web-protection-parental-control', 'off disabled', 'disabled', null);
    await until('the web advanced settings link is not usable', async () => await at('#web-protection-advanced-settings').isEnabled());
    await at('#web-protection-advanced-settings').click();
    const advanced = '#web-protection-advanced-settings';
    await shown(`${advanced}-malware-urls`, 'the web advanced settings');
    for (const [part, words] of [['anti-phishing', 'turn off phishing protection'],
                                 ['malware-scanner', 'turn off the web malware scanner'],
                                 ['malware-urls', 'turn off the check of malicious addresses']]) {
        step = `the web advanced settings: ${part}`;
        await switchStanding(`${advanced}-${part}`, 'on enabled', 'enabled', words);
    }
    await snap('web-advanced-settings-standing');
    const scannerLink = '#web-protection-advanced-settings-malware-scanner-advanced-settings';
    await until('the scanner settings link is not usable', async () => await at(scannerLink).isEnabled());
    await at(scannerLink).click();
    const scanner = '#web-protection-malware-scanner-advanced-settings';
    await shown(`${scanner}-smart-scan`, 'the malware scanner settings');
    const ways = [
        ['scan-packed', 'on enabled', 'enabled', 'stop the web scanner scanning packed programs'],
        ['smart-scan', 'on enabled', 'enabled', "turn off the web scanner's smart scan"],
        ['scan-archived-files', 'off disabled', 'disabled', null],
        ['deep-scan', 'off disabled', 'disabled', null],
    ];
    for (const [setting, wanted, way, words] of ways) {
        step = `the malware scanner settings: ${setting}`;
        await switchStanding(`${scanner}-${setting}`, wanted, way, words);
    }
    await snap('malware-scanner-settings-standing');
}

// Network protection's page and its advanced settings as this user meets them, the service's first values in force:
// the page's switch and each of the advanced settings' is on, and only an administrator may turn it off, its line
// saying so; the default action holds for every user, so its list offers nothing and its line says who may change it.
// Then the scan page: the automated scan is off, and turning it on is this user's; turned on, its schedule offers only
// what scans more often or more, its line saying who may, and shows the start time the service holds (noon).
async function networkAdvancedSettingsAndSchedule() {
    const advanced = '#network-protection-advanced-settings';
    await at('#features-show-network-protection').click();
    await shown('#network-protection-firewall', 'the network protection page');
    step = 'the network protection page: its switch';
    await switchStanding('#network-protection', 'on enabled', 'enabled', 'turn off network protection');
    await until('the advanced settings link is not usable', async () => await at(advanced).isEnabled());
    await snap('network-protection-standing');
    await at(advanced).click();
    await shown(`${advanced}-default-action`, 'the network advanced settings');
    const line = (setting) => `${advanced}-${setting}-administrator-only`;
    for (const [setting, words] of [['internet-connection-sharing', 'turn off the protection of connection sharing'],
                                    ['block-port-scans', 'stop blocking port scans'],
                                    ['monitor-process-changes', 'stop watching for changed programs']]) {
        step = `the network advanced settings: ${setting}`;
        await showsSwitch(`${advanced}-${setting}`, 'on enabled');
        if (!(await at(`${advanced}-${setting}-enabled`).isDisabled())) throw new StepFailure('its Turn off is offered');
        const said = `Only an administrator of this computer can ${words}.`;
        await until(`its line does not say "${said}"`, async () => (await visible(line(setting))) &&
                        (await text(line(setting))) === said, async () => `it reads "${await text(line(setting))}"`);
    }
    step = 'the network advanced settings: the default action';
    if (!(await at(`${advanced}-default-action`).isDisabled())) throw new StepFailure('the default action list is usable');
    const actionLine = "Only an administrator of this computer can change the firewall's default action.";
    await until(`its line does not say "${actionLine}"`, async () => (await visible(line('default-action'))) &&
                    (await text(line('default-action'))) === actionLine,
                async () => `it reads "${await text(line('default-action'))}"`);
    await snap('network-advanced-settings-standing');

    step = 'the scan page: the automated scan';
    await at('#features-show-scan').click();
    await shown('#scan-computer-automated-scan', 'the scan page');
    await showsSwitch('#scan-computer-automated-scan', 'off disabled');
    if (await at('#scan-computer-automated-scan-disabled').isDisabled()) throw new StepFailure('its Turn on is refused');
    if (await visible('#scan-computer-automated-scan-administrator-only'))
        throw new StepFailure(`its line shows "${await text('#scan-computer-automated-scan-administrator-only')}"`);
    await snap('scan-page-standing');

    step = 'the schedule: the automated scan turned on';
    await at('#scan-computer-automated-scan-disabled').click();
    await showsSwitch('#scan-computer-automated-scan', 'on enabled');
    await at('#scan-computer-edit-schedule').click();
    await shown('#scan-automated-scan-period', 'the schedule page');
    step = 'the schedule page';
    const said = 'Only an administrator of this computer can make the scheduled scan scan less, less often or later.';
    const scheduleLine = '#scan-automated-settings-administrator-only';
    await until(`its line does not say "${said}"`, async () => (await visible(scheduleLine)) &&
                    (await text(scheduleLine)) === said, async () => `it reads "${await text(scheduleLine)}"`);
    // The entries offered are those that scan more often or more: no longer period, the full scan or the type set.
    const offered = (list) => at(`${list} option`).evaluateAll((options) =>
        options.filter((option) => !option.disabled).map((option) => option.value).join(' '));
    const period = await at('#scan-automated-scan-period').inputValue();
    const periods = ['0', '1', '2'].filter((value) => Number(value) <= Number(period)).join(' ');
    const periodsOffered = await offered('#scan-automated-scan-period');
    if (periodsOffered !== periods)
        throw new StepFailure(`at period ${period} the periods offered are "${periodsOffered}"`);
    const type = await at('#scan-automated-scan-type').inputValue();
    const types = ['0', '1', '2'].filter((value) => value === '1' || value === type).join(' ');
    const typesOffered = await offered('#scan-automated-scan-type');
    if (typesOffered !== types) throw new StepFailure(`at type ${type} the types offered are "${typesOffered}"`);
    if (!(await at('#scan-automated-scan-time').isDisabled())) throw new StepFailure('another start time is offered');
    // The start time and the days come from the same one answer as the lists: the first-run schedule's noon.
    const startTime = await at('#scan-automated-scan-time').inputValue();
    if (!/T12:00(:00)?$/.test(startTime)) throw new StepFailure(`the start time reads "${startTime}", not noon`);
    const days = await at('#scan-automated-week-days input').evaluateAll((boxes) =>
        boxes.map((box) => (box.checked ? (box.disabled ? 'T' : 't') : (box.disabled ? 'U' : 'u'))).join(''));
    if (!/^[Tu]{7}$/.test(days) || !days.includes('T'))
        throw new StepFailure(`the week days read "${days}" (T: ticked and kept, u: unticked and offered)`);
    await snap('schedule-standing');
    // The full scan is this user's to choose; once the service holds it, the type list offers nothing else, and the
    // line stays.
    step = 'the schedule page: the full scan chosen';
    await at('#scan-automated-scan-type').selectOption('1');
    await until('the type list does not offer the full scan alone', async () =>
                    (await at('#scan-automated-scan-type').inputValue()) === '1' &&
                    (await offered('#scan-automated-scan-type')) === '1',
                async () => `it offers "${await offered('#scan-automated-scan-type')}"`);
    if ((await text(scheduleLine)) !== said) throw new StepFailure(`its line reads "${await text(scheduleLine)}"`);
    await snap('schedule-standing-full-scan');
    await at('#scan-automated-back').click();
    await shown('#scan-computer-automated-scan', 'the scan page again');
}

// Application management's gaming mode as this user meets it: off, and switching it on (it holds back every user's
// warnings) is an administrator's, its Turn on disabled and its line saying so.
async function gamingModeStanding() {
    const gaming = '#app-management-gaming-mode';
    await at('#features-show-app').click();
    await shown(`${gaming}-off`, 'the settings page: gaming mode off');
    step = 'the settings page: gaming mode';
    await until('its Turn on is not shown disabled', async () => (await visible('#app-management-disabled-gaming-mode')) &&
                    (await at('#app-management-disabled-gaming-mode').isDisabled()));
    for (const other of [`${gaming}-on`, `${gaming}-not-initialized`, '#app-management-enabled-gaming-mode'])
        if (await visible(other)) throw new StepFailure(`${other} is shown`);
    const said = 'Only an administrator of this computer can change this.';
    await until(`its line does not say "${said}"`, async () => (await visible(`${gaming}-administrator-only`)) &&
                    (await text(`${gaming}-administrator-only`)) === said,
                async () => `it reads "${await text(`${gaming}-administrator-only`)}"`);
    await snap('gaming-mode-standing');
}

// The definitions page as this user meets it: the automatic update on, turning it off or making it less frequent an
// administrator's, so its Turn off and every interval longer than the one in force are disabled under its one line.
async function definitionsStanding() {
    const update = '#scan-computer-definitions-automatic-update';
    await at('#features-show-scan').click();
    await shown('#scan-computer-definition-file-settings', 'the scan page');
    await at('#scan-computer-definition-file-settings').click();
    await shown(`${update}-on`, 'the definitions page: the automatic update on');
    step = 'the definitions page: the automatic update';
    await until('its Turn off is not shown disabled', async () => (await visible(`${update}-enabled`)) &&
                    (await at(`${update}-enabled`).isDisabled()));
    for (const other of [`${update}-off`, `${update}-not-initialized`, `${update}-disabled`])
        if (await visible(other)) throw new StepFailure(`${other} is shown`);
    const said = 'Only an administrator of this computer can turn off the automatic update or make it less frequent.';
    await until(`its line does not say "${said}"`, async () => (await visible(`${update}-administrator-only`)) &&
                    (await text(`${update}-administrator-only`)) === said,
                async () => `it reads "${await text(`${update}-administrator-only`)}"`);
    const intervals = async () => page.evaluate(() => {
        const list = document.querySelector('#corvane-window #scan-computer-definitions-interval');
        const hours = (options) => options.map((o) => Number(o.value));
        return { chosen: Number(list.value), all: hours([...list.options]),
                 refused: hours([...list.options].filter((o) => o.disabled)) };
    });
    // Exactly the longer ones: the list is the interval setting's control, offered by its row's rule.
    await until('not every longer interval, and only those, is refused', async () => {
        const { chosen, all, refused } = await intervals();
        return refused.length > 0 && JSON.stringify(refused) === JSON.stringify(all.filter((hours) => hours > chosen));
    }, async () => JSON.stringify(await intervals()));
    await snap('definitions-standing');
}

async function standingRoad() {
    await dashboard('the dashboard');
    // Each of the four protections is on, its Turn off disabled with its line.
    for (const [block, words] of [[home, 'real-time protection'], ['#home-web-protection', 'web protection'],
                                  ['#home-email-protection', 'e-mail protection'],
                                  ['#home-network-protection', 'network protection']]) {
        step = `${words} on, its Turn off not offered`;
        await showsSwitch(block, 'on enabled');
        if (!(await at(`${block}-enabled`).isDisabled())) throw new StepFailure('"Turn off" is offered to this user');
        await until('the line beside it does not say who may', async () =>
            (await text(`${block}-administrator-only`)) === `Only an administrator of this computer can turn off ${words}.`,
                    async () => `it reads "${await text(`${block}-administrator-only`)}"`);
    }
    await snap('dashboard-standing');
    await realTimeAdvancedSettings();
    await mailAndWebScannerSettings();
    await networkAdvancedSettingsAndSchedule();
    await definitionsStanding();
    await gamingModeStanding();
    const refused = await walkEveryControl();
    await dashboard('the dashboard after the walk');
    await snap('dashboard-after-the-walk');
    for (const refusal of refused) console.log(`truth road, standing: refused after the click: ${refusal}`);
    if (refused.length) throw new StepFailure(`${refused.length} controls refused after the click, the first: ${refused[0]}`);
    step = 'the service refused nothing the desktop sent';
    await requestOfTheTest(requests, 'refusals');
    step = 'the tray of this user';
    const tray = await requestOfTheTest(requests, 'nobody-tray', 60_000);
    console.log(`truth road, standing: the tray: ${tray}`);
}

async function headlineRoad() {
    await dashboard('the dashboard');
    step = 'the headline before the scan';
    await headlineIs(protectedHeadline);
    if (await visible('#home-protection-fix')) throw new StepFailure('a fix button is offered while nothing needs it');
    await snap('headline-protected');

    step = 'the scan the test runs for this user';
    await requestOfTheTest(requests, 'scan-samples', 120_000);
    await dashboard('the dashboard after the scan');
    await headlineIs(threatsHeadline);
    await until('the fix button does not lead to the threats', async () => (await text('#home-protection-fix')) === 'Review threats');
    await snap('headline-threats-waiting');

    step = "the fix button's summary";
    await at('#home-protection-fix').click();
    await shown('#scan-summary', 'the scan summary behind the fix button');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary lists no detection', async () => (await rows.count()) > 0);
    await snap('summary');
    step = 'the clean, quarantine for all';
    await at('#scan-summary-set-action-to-all').selectOption('9');
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await snap('scan-complete');

    await dashboard('the dashboard after the clean');
    step = 'the headline after the clean';
    await headlineIs(protectedHeadline);
    await snap('headline-protected-again');
}

async function pagesRoad() {
    step = 'the notification center';
    await at('#features-show-notification-center').click();
    await shown('#notification-center-system-scan-old', 'the old-system-scan row of a service that never scanned');
    if (await visible('#notification-center-system-scan-old-postponed')) throw new StepFailure('the row says postponed before');
    step = 'Remind me in 48 hours chosen for the old system scan';
    await at('#notification-center-system-scan-old-select').selectOption('2');
    await shown('#notification-center-system-scan-old-postponed', 'the postponed row saying so');
    await snap('notification-postponed');

    const pin = '5173';
    step = 'the PIN set up from application management';
    await at('#features-show-app').click();
    await shown('#app-management-insert-security-pin', 'the settings page with Set PIN');
    await at('#app-management-insert-security-pin').click();
    await shown('#pin-management-pin-first-time-pin-1', 'the first PIN asked for');
    // Typed twice: a slip of one key must not lock the settings behind a PIN no one knows.
    for (const group of ['pin', 'again'])
        for (let digit = 0; digit < pin.length; digit += 1) {
            await at(`#pin-management-pin-first-time-${group}-${digit + 1}`).click();
            await page.keyboard.type(pin[digit]);
        }
    await until('OK is not enabled after four digits twice',
                async () => await at('#pin-management-pin-first-time-submit').isEnabled());
    await at('#pin-management-pin-first-time-submit').click();
    // No mail service for forgotten PINs here: no address is asked for or promised.
    await shown('#pin-management-pin-email-first-time-success', 'the set-up summary');
    const summary = await at('#pin-management-pin-email-first-time-success').textContent();
    if (summary.includes(pin)) throw new StepFailure('the summary shows the PIN');
    if (!summary.includes('Your PIN is set.') ||
        !(await visible('#pin-management-pin-email-first-time-success .pin-no-mail')) ||
        (await visible('#pin-management-pin-email-first-time-success .pin-sent-to')))
        throw new StepFailure(`the summary reads "${summary.trim()}"`);
    const inputs = await page.evaluate(() => Array.from(document.querySelectorAll('input')).map((input) => input.value));
    if (inputs.some((value) => pin.includes(value) && value !== '')) throw new StepFailure('a PIN digit stays in an input');
    await snap('pin-summary');
    await at('#pin-management-pin-email-first-time-success-close').click();
    await until('the light box is still shown after the set-up', async () => !(await visible('#light-box')));

    step = 'Check for updates on the definitions page';
    await at('#features-show-home').click();
    await shown('#home-manual-definitions-update', 'the dashboard');
    await at('#home-manual-definitions-update').click();
    await shown('#scan-computer-definitions-check-for-updates', 'the definitions page');
    await at('#scan-computer-definitions-check-for-updates').click();
    // The progress at once, or already the end of a check that took no time.
    await until('neither the progress nor the end of the check shows',
                async () => (await visible('#scan-computer-definitions-progress-block')) ||
                            (await visible('#scan-computer-definitions-result')));
    await snap('definitions-checking');
    await until('the check does not tell how it ended', async () => await visible('#scan-computer-definitions-result'),
                undefined, 90_000);
    console.log(`pages road: the check ended "${await text('#scan-computer-definitions-result')}"`);
    await snap('definitions-result');
}

// The page's own clock, from the document's start: when the dashboard's headline first told a state.
const headlineTiming = `(() => {
    const timing = (window.corvaneTimings ??= {}).headline = { clicked: 0 };
    const look = () => {
        const headline = document.querySelector('#corvane-window #home-protection-headline');
        if (timing.reached === undefined && headline && headline.textContent.trim() !== '')
            timing.reached = performance.now();
    };
    new MutationObserver(look).observe(document, { childList: true, subtree: true, characterData: true });
})()`;

async function textIs(selector, wanted, what) {
    await until(`${what} does not read "${wanted}"`, async () => (await text(selector)) === wanted,
                async () => `it reads "${await text(selector)}"`);
}

async function largeReportRoad() {
    const files = '10000';
    await dashboard('the dashboard over a report of 10,000 long rows');
    step = 'the headline over a report of 10,000 long rows';
    await headlineIs(protectedHeadline);
    const read = await timed(page, 'headline');
    if (read === null || read > 2000) throw new StepFailure(`the headline came ${read} ms after the page's start`);
    await until('the last scan\'s result does not count the files not judged',
                async () => (await text('#home-last-scan-result')).includes(`${files} files not judged`),
                async () => `it reads "${await text('#home-last-scan-result')}"`);
    await snap('dashboard');
    step = 'the tray over the same service';
    const tray = async () => (await requestOfTheTest(requests, 'tray', 60_000)).slice(3).split('|');
    const [tookTray, firstTooltip] = await tray();
    if (firstTooltip !== `Corvane Antivirus - ${protectedHeadline}`)
        throw new StepFailure(`the tray first said "${firstTooltip}"`);
    if (Number(tookTray) > 2000) throw new StepFailure(`the tray told its state ${tookTray} ms after its icon came`);

    step = 'the report list';
    await at('#features-show-scan').click();
    await shown('#scan-computer-show-report-list', 'the scan page');
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const row = at('#scan-report-list-table tr[id]').filter({ hasText: `${files} not judged` }).first();
    await row.waitFor({ state: 'visible' });
    await snap('report-list');
    step = 'the details of the report';
    await row.locator('button').click();
    await shown('#scan-report-details', 'the report details');
    await textIs('#scan-report-details-not-judged-count', files, 'the files not judged');
    await textIs('#scan-report-details-verdict', 'No threats found', 'the verdict');
    if (await visible('#scan-report-details-table')) throw new StepFailure('the details show a table of no threats');
    const notJudged = at('#scan-report-details-not-judged table tr');
    const count = async () =>
        ((await at('#scan-report-details-not-judged .corvane-table-count').textContent()) ?? '').trim();
    await until('the first file not judged is not listed', async () => (await notJudged.nth(1).textContent())
                    .includes('/file-0.iso'));
    const rows = (await notJudged.count()) - 1;
    await until(`the list does not say "Rows 1\u2013${rows} of ${files}"`,
                async () => (await count()) === `Rows 1\u2013${rows} of ${files}`, async () => `it says "${await count()}"`);
    await snap('report-details');
    step = 'the last file not judged, by the keyboard';
    await at('#scan-report-details-not-judged table').focus();
    await page.keyboard.press('End');
    const lastRows = `Rows ${Number(files) - rows + 1}\u2013${files} of ${files}`;
    await until(`End did not reach "${lastRows}"`, async () => (await count()) === lastRows,
                async () => `it says "${await count()}"`);
    await until('the last file not judged is not listed', async () => (await notJudged.nth(rows).textContent())
                    .includes(`/file-${Number(files) - 1}.iso`));
    await snap('report-details-last-rows');

    step = 'a custom scan of many files';
    const folder = (await requestOfTheTest(requests, 'scan-folder')).slice(3);
    await at('#scan-report-details-scan-computer').click();
    await shown('#scan-computer-start-custom-scan', 'the scan page');
    await at('#scan-computer-start-custom-scan').click();
    await shown('#scan-custom', 'the custom scan page');
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const cells = at('#scan-custom-path-table tr td:first-child');
    await until(`the path table does not list ${folder}`,
                async () => (await cells.allTextContents()).some((cell) => cell.trim() === folder));
    await at('#scan-custom-start-scan').click();
    await shown('#scan-scanning', 'the scanning page');
    // Held, its workers cannot end the scan before its Stop: a fast machine scans the folder within a second.
    step = 'the engine\'s workers held, so the scan cannot run to its end before its Stop';
    await requestOfTheTest(requests, 'hold-engine-workers');
    step = 'Stop during the scan';
    await timeFromClick(page, 'stop', '#scan-scanning-stop-scan', (document) => {
        const state = document.querySelector('#corvane-window #scan-scanning-state');
        const title = document.querySelector('#corvane-window #scan-complete-title');
        return state?.textContent.trim() === 'Stopping\u2026' ||
               (!!title && title.getClientRects().length > 0 && title.textContent.trim() === 'Scan stopped');
    });
    await at('#scan-scanning-stop-scan').click();
    await shown('#scan-complete', 'the complete page of the stopped scan');
    await textIs('#scan-complete-title', 'Scan stopped', 'the complete page\'s title');
    const stopped = await timed(page, 'stop');
    if (stopped === null || stopped > 1000) throw new StepFailure(`Stop was told ${stopped} ms after the click`);
    console.log(`large-report road: the headline after ${read} ms, the tray's state after ${tookTray} ms, Stop told ` +
                `after ${stopped} ms`);
    await snap('stopped');
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    if (road === 'large-report') await page.addInitScript(headlineTiming);
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-home', 'the main window');
    if (road === 'standing') await standingRoad();
    else if (road === 'headline') await headlineRoad();
    else if (road === 'large-report') await largeReportRoad();
    else await pagesRoad();
    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`${road} road: the dashboard told the truth; ${shot} screenshots`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`${road} road: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`${road} road: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
