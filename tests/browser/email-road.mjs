// Drives the desktop program's browser view through the e-mail and support roads in Debian's chromium: e-mail
// protection, its safe list, Add, an address typed, a description past what the service takes refused in the
// form's words before anything is sent, a paste past the field's limit refused with a word, a description typed,
// Save, the row listed, the row removed with Yes; then the support centre's Send with an empty name, which shows
// the name warning. A screenshot of each step
// goes to the screenshot folder.
//
//   node email-road.mjs <address file> <screenshot folder>
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one
// line naming the step that failed, 2 for a wrong command line.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { StepFailure, launchBrowser, masked, readAddress, stepTimeout, until } from './view.mjs';

const [target, screenshots] = process.argv.slice(2);
if (!target || !screenshots) {
    console.error('usage: node email-road.mjs <address file> <screenshot folder>');
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser('e-mail road');
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(stepTimeout);
const problems = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const text = async (selector) => (await at(selector).first().textContent())?.trim() ?? '';
const listed = () => at('#email-protection-safe-list-table tr[element-id]');

async function snap(name) {
    shot += 1;
    await page.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const address = readAddress(target);
    const response = await page.goto(address);
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-email-protection', 'the main window');
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()));

    step = 'e-mail protection';
    await at('#features-show-email-protection').click();
    await shown('#email-protection', 'the e-mail protection page');
    await until('the safe-list button is not usable', async () => await at('#email-protection-manage-white-list').isEnabled(),
                async () => `switch: ${await text('#email-protection-switch')}`);
    await snap('email-protection');

    step = 'the safe list';
    await at('#email-protection-manage-white-list').click();
    // An empty list says so in words, not with a header over no rows.
    await shown('#email-protection-safe-list .list-empty', 'the empty safe list\'s words');
    if (await at('#email-protection-safe-list-table').isVisible())
        throw new StepFailure('the empty safe list shows its table');
    await snap('safe-list');

    step = 'Add, an address and a description';
    await at('#email-protection-safe-list-add').click();
    await shown('#email-protection-add-to-list-email', 'the add-to-list form');
    await at('#email-protection-add-to-list-email').fill('friend@example.test');

    // What the service takes of a description is the field's limit; past it, counted as the service counts
    // (bytes: 600 "é" are 1,200 of its 1,024), the form says so in its words before anything is sent.
    step = 'a description past what the service takes';
    const description = at('#email-protection-add-to-list-description');
    const limit = await description.getAttribute('maxlength');
    if (limit !== '1024') throw new StepFailure(`the description's field takes "${limit}" characters, not 1024`);
    await description.fill('\u00e9'.repeat(600));
    await at('#email-protection-add-to-list-save').click();
    await shown('#message-box-text', 'the warning of a description too long');
    await until('the warning is not in the form\'s words',
                async () => (await text('#message-box-text')) === 'The description is too long: it may hold at most ' +
                    '1024 characters (fewer with letters outside the basic Latin alphabet).',
                async () => `"${await text('#message-box-text')}"`);
    await snap('description-too-long-refused');
    await at('#message-box-middle').click();
    await until('the message box is still shown', async () => !(await at('#message-box').isVisible()));
    await shown('#email-protection-add-to-list-description', 'the form kept after the warning');

    // A paste the field's limit would cut is refused whole, with a word, never cut unseen.
    step = 'a paste past the field\'s limit';
    await description.fill('');
    await description.focus();
    await page.keyboard.insertText('d'.repeat(1100));
    await until('the field took a paste past its limit', async () => (await description.inputValue()) === '',
                async () => `${(await description.inputValue()).length} characters`);
    const note = page.locator('#corvane-field-note');
    await until('the paste was refused without a word', async () => await note.isVisible() &&
                    (await note.textContent()).includes('At most 1024 characters fit in this field'),
                async () => `note: "${await note.textContent()}"`);
    await snap('paste-past-the-limit-told');

    await description.fill('A friend');
    await snap('add-to-list-typed');

    step = 'Save';
    await at('#email-protection-add-to-list-save').click();
    await shown('#email-protection-safe-list-table', 'the safe list after Save');
    await until('the row is not listed', async () => (await listed().count()) === 1 &&
                    (await listed().first().textContent()).includes('friend@example.test'),
                async () => `${await listed().count()} rows`);
    await snap('row-listed');

    step = 'the row removed with Yes';
    await listed().first().click();
    await until('Remove is not usable', async () => await at('#email-protection-safe-list-remove').isEnabled());
    await at('#email-protection-safe-list-remove').click();
    await shown('#message-box-left', 'the remove question');
    await snap('remove-question');
    await at('#message-box-left').click();
    await until('the row is still listed', async () => (await listed().count()) === 0);
    await shown('#email-protection-safe-list .list-empty', 'the empty safe list\'s words again');
    await snap('row-removed');

    step = 'the support centre with an empty name';
    await at('#features-show-support-center').click();
    await shown('#support-center-send', 'the support centre');
    await at('#support-center-send').click();
    await shown('#message-box-text', 'the warning');
    await until('the name warning is not shown',
                async () => (await text('#message-box-text')) === 'The name field is empty. Please enter your name.',
                async () => `"${await text('#message-box-text')}"`);
    await snap('support-name-warning');

    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`e-mail road: the safe sender added, listed and removed, the support warning shown; ${shot} screenshots`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`e-mail road: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`e-mail road: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
