import './styles.css';
import { currentLabel, invoke } from './shell.js';
import { startPage } from './page.js';

startPage(document, { currentLabel, invoke });
