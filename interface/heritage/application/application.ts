import './application.css';

// The assessment screens reach the shell only through window.orvelPont.
export {};
